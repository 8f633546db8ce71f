#!/usr/bin/env bash
# The C and C++ sources in the format of the root's .clang-format:
#   tools/formato.sh                          formats every tracked source
#   tools/formato.sh FILE...                  formats these files
#   tools/formato.sh --comprobar [FILE...]    only checks: names each file whose
#                                             format differs and exits with 1
#   tools/formato.sh --comprobar --desde REV  checks the sources changed since
#                                             the git revision REV
# "Tracked" is what git knows of (so build/ and other untracked files are
# never touched); files that are not C or C++ sources are left out of a list.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

comprobar=false
desde=
ficheros=()
while [ $# -gt 0 ]; do
    case "$1" in
    --comprobar) comprobar=true ;;
    --desde)
        [ $# -ge 2 ] || { echo "formato.sh: --desde needs a revision" >&2; exit 2; }
        desde=$2
        shift
        ;;
    -*)
        echo "usage: $0 [--comprobar] [--desde REV | FILE...]" >&2
        exit 2
        ;;
    *) ficheros+=("$1") ;;
    esac
    shift
done

fuentes='\.(c|cc|cpp|h|hpp|inc)$'
if [ -n "$desde" ]; then
    mapfile -t ficheros < <(git diff --name-only --diff-filter=ACMR "$desde" -- | grep -E "$fuentes" || true)
elif [ ${#ficheros[@]} -eq 0 ]; then
    mapfile -t ficheros < <(git ls-files | grep -E "$fuentes" | grep -v '^build/' || true)
else
    mapfile -t ficheros < <(printf '%s\n' "${ficheros[@]}" | grep -E "$fuentes" || true)
fi
[ ${#ficheros[@]} -eq 0 ] && exit 0

if ! $comprobar; then
    clang-format -i --style=file "${ficheros[@]}"
    exit 0
fi

distintos=()
for f in "${ficheros[@]}"; do
    clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || distintos+=("$f")
done
if [ ${#distintos[@]} -gt 0 ]; then
    echo "formato.sh: not in the format of .clang-format (tools/formato.sh FILE formats it):" >&2
    printf '  %s\n' "${distintos[@]}" >&2
    exit 1
fi
echo "formato.sh: ${#ficheros[@]} files in format"
