#!/usr/bin/env bash
# Runs one test program on an X server of its own, so that X11 tests run in
# parallel with each other and with everything else:
#   con-x.sh <program> [arguments...]
# Starts Xvfb on a free display (it picks the number and tells it through
# -displayfd), with a screen of MIRASOL_PANTALLA (1024x768x24 unless given:
# width x height x depth), and the window manager openbox as well when
# MIRASOL_GESTOR is "openbox"; runs the program with DISPLAY set (and MIRASOL_CON_X, which tells
# a test program that it runs on its own server); stops both afterwards. The
# program's exit status is ours.
set -uo pipefail

dir=$(mktemp -d)
xvfb=
gestor=
cleanup() {
    [ -n "$gestor" ] && kill "$gestor" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# Waits (at most 10 s, polling every 20 ms) until the command succeeds.
wait_for() {
    for _ in $(seq 500); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}

Xvfb -displayfd 3 -screen 0 "${MIRASOL_PANTALLA:-1024x768x24}" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
if ! wait_for grep -q . "$dir/display"; then
    echo "con-x.sh: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
export MIRASOL_CON_X="$DISPLAY"
# No session bus, unless a test starts its own (the accessibility stack
# does): the desktop's would be someone else's, and with no address at all
# the bus library launches one by forking the program under test, whose
# child can then block in a sanitizer's allocator and hold the parent's
# start for good. An address where nothing listens is refused at once.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/sin-bus"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The number comes a moment before every client is let in.
if ! wait_for xprop -root -display "$DISPLAY" _NET_NONE >/dev/null 2>&1; then
    echo "con-x.sh: the X server on $DISPLAY does not answer" >&2
    exit 1
fi

case "${MIRASOL_GESTOR:-}" in
"") ;;
openbox)
    # Its cache and settings go to the server's folder, not the user's home.
    HOME="$dir" XDG_CACHE_HOME="$dir" XDG_CONFIG_HOME="$dir" XDG_DATA_HOME="$dir" \
        openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    gestor=$!
    # Ready when its start-up is over: it publishes its check window early,
    # and a window mapped before the theme is loaded (the last property it
    # sets) may stay unmanaged.
    if ! wait_for sh -c 'xprop -root _OB_THEME | grep -q "="'; then
        echo "con-x.sh: openbox did not start" >&2
        cat "$dir/openbox.log" >&2
        exit 1
    fi
    ;;
*)
    echo "con-x.sh: unknown window manager '$MIRASOL_GESTOR'" >&2
    exit 2
    ;;
esac

"$@"
