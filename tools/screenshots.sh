#!/bin/sh
# Draws the README's pictures from the real widgets: starts rateboard-sim with
# the demo bus, prepares a scratch working folder like tools/demo.sh does,
# and runs rateboard-screenshots in it (a Send included) in the language of
# $LANG. Needs a display, or QT_QPA_PLATFORM=offscreen.
#   tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/doc/screenshots}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

"$build/sim/rateboard-sim" --link "$work/bus" 1:static:16 2:static:16 3:dynamic:30 4:clock 5:unknown >/dev/null &
sim=$!
tries=0
while [ ! -e "$work/bus" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        echo "The bus simulator did not start." >&2
        exit 1
    fi
    sleep 0.1
done
"$root/tools/demo-config.sh" "$work" "$work/bus"
cp "$build"/app/*.qm "$work"/ 2>/dev/null || true
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$work"
"$build/tools/screenshots/rateboard-screenshots" "$out"
echo "Pictures written to $out"
