#!/usr/bin/env bash
# The project's two set-up commands (see README.md):
#   ./mirasol.sh demo   install what is missing, build, and run the demo
#   ./mirasol.sh test   install what is missing, build, and run every test
# Both are idempotent: packages already present are not asked for again, the
# build is incremental, and the demo machine is updated in place.
#   MIRASOL_SANEADA=1   the same with Clang, AddressSanitizer and
#                       UndefinedBehaviorSanitizer, in build-saneada/ (the
#                       fuzz tests are then libFuzzer programs)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case ${MIRASOL_SANEADA:-0} in
0) saneada= ;;
*) saneada=1 ;;
esac
if [ -n "$saneada" ]; then
    build=${MIRASOL_BUILD:-$top/build-saneada}
else
    build=${MIRASOL_BUILD:-$top/build}
fi

packages=(build-essential cmake ninja-build pkg-config git
          libsqlite3-dev libmspack-dev libx11-dev libxcb1-dev libxfixes-dev libfontconfig-dev qt6-base-dev qt6-svg-dev
          libgtest-dev libgmock-dev libbenchmark-dev sqlite3
          xvfb xauth x11-utils xdotool openbox imagemagick mscompress clang-format
          desktop-file-utils appstream lintian xdg-utils fonts-dejavu-core chromium libcli11-dev
          groff-base man-db qt6-translations-l10n dbus at-spi2-core python3-pyatspi)
if [ -n "$saneada" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "== installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# build [TARGET]: configures once, then builds everything or one target.
build() {
    local flags=()
    if [ "${CI:-}" = true ]; then flags+=(-DMIRASOL_WERROR=ON); fi
    if [ ! -f "$build/build.ninja" ]; then
        if [ -n "$saneada" ]; then
            # The benchmarks measure nothing under the sanitizers.
            CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DMIRASOL_SANITIZE=ON \
                -DMIRASOL_BENCH=OFF "${flags[@]}"
        else
            cmake -S "$top" -B "$build" -G Ninja "${flags[@]}"
        fi
    elif [ ${#flags[@]} -gt 0 ]; then
        cmake "$build" "${flags[@]}" >/dev/null
    fi
    cmake --build "$build" ${1:+--target "$1"}
}

case "${1:-}" in
demo)
    install_missing
    # What the installed tree holds: the programs, the host commands, the
    # pictures and help sets (not the tests or the benchmarks).
    build instalacion
    exec "$top/tools/demo.sh" "$build/bin"
    ;;
test)
    install_missing
    # CI checks the sources' format too (after the install, which brings
    # clang-format): MIRASOL_FORMATO=todo checks every source, =REV those
    # changed since the revision REV.
    formato=0
    case "${MIRASOL_FORMATO:-}" in
    "") ;;
    todo) "$top/tools/formato.sh" --comprobar || formato=1 ;;
    *) "$top/tools/formato.sh" --comprobar --desde "$MIRASOL_FORMATO" || formato=1 ;;
    esac
    build
    cd "$build"
    pruebas=0
    ctest --output-on-failure -j "$(nproc)" --timeout 600 || pruebas=$?
    [ "$formato" -eq 0 ] || exit 1
    exit "$pruebas"
    ;;
*)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac
