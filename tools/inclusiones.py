#!/usr/bin/env python3
"""The tree's folders and the includes between them.

Every include of the sources that a build compiles, resolved as the compiler
resolves it (the including file's folder, then the include roots of the
compilation, from the build's compile_commands.json), is an arrow from the
including file's folder to the included file's. The folders stand in levels,
lowest first (LEVELS below); an arrow must go down to a lower level, never
up nor across to another folder of the same level, so the graph has no
cycle.

    tools/inclusiones.py BUILD            checks; names every arrow that goes
                                          up or across, and exits with 1
    tools/inclusiones.py --grafo BUILD    prints every arrow between folders
                                          with its count of includes
"""

import json
import os
import re
import shlex
import sys
from collections import Counter

# The folders, in levels from the lowest. A file belongs to the longest folder
# of the list that holds it. Folders of one level are siblings: neither may
# include the other.
LEVELS = [
    ["platform"],
    ["library"],
    ["sesion"],
    ["qt"],
    ["launcher"],
    ["client/nucleo"],
    ["client/ventanas/comun"],
    ["client/ventanas/dialogos"],
    ["client/ventanas/principal"],
    ["client/ventanas"],
    ["tools"],
    # The simulator parses its command line with the host commands' parser
    # (tools/ordenes).
    ["network"],
    ["tests/support"],
    # The machine fixture and the text helper of every client test.
    ["tests/client"],
    [
        "tests/platform",
        "tests/library",
        "tests/sesion",
        "tests/qt",
        "tests/launcher",
        "tests/client/nucleo",
        "tests/client/ventanas/comun",
        "tests/client/ventanas/dialogos",
        "tests/client/ventanas/principal",
        "tests/tools",
        "tests/network",
        "tests/installation",
    ],
    ["bench"],
]
LEVEL = {folder: n for n, level in enumerate(LEVELS) for folder in level}

INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in LEVEL:
            return folder
    return None


def roots_of(entry):
    """The include roots of one compilation: quoted ones, then the others."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    quoted, others = [], []
    i = 0
    while i < len(args):
        a = args[i]
        for flag, into in (("-iquote", quoted), ("-isystem", others), ("-I", others)):
            if a == flag and i + 1 < len(args):
                into.append(args[i + 1])
                i += 1
                break
            if a.startswith(flag) and len(a) > len(flag):
                into.append(a[len(flag):])
                break
        i += 1
    directory = entry["directory"]
    return tuple(os.path.normpath(os.path.join(directory, r)) for r in quoted + others)


def main(argv):
    graph = "--grafo" in argv
    args = [a for a in argv if a != "--grafo"]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.realpath(args[0])
    top = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    def in_tree(path):
        return path.startswith(top + "/") and not path.startswith(build + "/")

    arrows = Counter()
    examples = {}
    seen = set()
    unplaced = set()

    def visit(path, roots):
        if (path, roots) in seen:
            return
        seen.add((path, roots))
        here = os.path.relpath(path, top)
        with open(path, errors="replace") as source:
            for line_no, line in enumerate(source, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                places = [os.path.dirname(path)] if m.group(1) == '"' else []
                found = None
                for place in places + list(roots):
                    candidate = os.path.join(place, m.group(2))
                    if os.path.isfile(candidate):
                        found = os.path.realpath(candidate)
                        break
                if not found or not in_tree(found):
                    continue
                there = os.path.relpath(found, top)
                a, b = folder_of(here), folder_of(there)
                for p, folder in ((here, a), (there, b)):
                    if folder is None:
                        unplaced.add(p)
                if a and b and a != b:
                    arrows[(a, b)] += 1
                    examples.setdefault((a, b), f"{here}:{line_no} includes {there}")
                visit(found, roots)

    for entry in entries:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if in_tree(source):
            visit(source, roots_of(entry))

    if graph:
        for (a, b), count in sorted(arrows.items()):
            print(f"{a} -> {b} ({count})")
        return 0
    wrong = [(a, b) for (a, b) in arrows if LEVEL[b] >= LEVEL[a]]
    for p in sorted(unplaced):
        print(f"{p}: its folder has no level in tools/inclusiones.py")
    for a, b in sorted(wrong):
        how = "across" if LEVEL[a] == LEVEL[b] else "up"
        print(f"{a} -> {b} goes {how}: {examples[(a, b)]} ({arrows[(a, b)]} includes)")
    if wrong or unplaced:
        return 1
    print(f"{len(arrows)} arrows between {len(LEVEL)} folders, every one down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
