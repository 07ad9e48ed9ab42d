#!/bin/sh
# Starts the panel on a simulated bus: rateboard-sim on a pseudo-terminal and
# the panel in the working folder demo/, whose configuration points at it.
# An existing configuration in demo/ is never overwritten.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo=$root/demo
bus=$demo/bus

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "rateboard needs a graphical display, and none is set (DISPLAY or WAYLAND_DISPLAY)." >&2
    echo "Start 'make run' from a desktop session, or use 'make test', which runs headless." >&2
    exit 1
fi

mkdir -p "$demo"

# The boards of the demo bus: two fixed-digit rate boards, a scrolling rate
# board, a clock and a board of unknown kind.
"$build/sim/rateboard-sim" --link "$bus" 1:static:16 2:static:16 3:dynamic:30 4:clock 5:unknown &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT INT TERM

tries=0
while [ ! -e "$bus" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ] || ! kill -0 "$sim" 2>/dev/null; then
        echo "The bus simulator did not start." >&2
        exit 1
    fi
    sleep 0.1
done

if [ ! -e "$demo/main.ini" ] && [ ! -e "$demo/devices" ]; then
    "$root/tools/demo-config.sh" "$demo" "$bus"
    echo "Prepared the demo configuration in $demo"
fi

for qm in "$build"/app/velmo_*.qm; do
    [ -e "$qm" ] && cp -f "$qm" "$demo/"
done

cd "$demo"
# The panel's developer diagnostics would drown the simulator's account of
# what the boards show; a rule set by the caller wins.
QT_LOGGING_RULES=${QT_LOGGING_RULES:-rateboard.*.debug=false} "$build/rateboard"
