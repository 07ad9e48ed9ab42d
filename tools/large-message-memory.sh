#!/bin/sh
# What one huge retained status costs the head office: starts a Mosquitto of
# its own on a free local port (plain MQTT, anonymous, nothing kept on disk),
# publishes a status of SIZE_MB megabytes for the branch "kyiv" and prints
# the peak memory (VmHWM) of `rateboard-cli offices` and of the head office's
# window (offscreen, for WINDOW_SECONDS) against it.
#   tools/large-message-memory.sh [BUILD_DIR] [SIZE_MB] [WINDOW_SECONDS]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
size=${2:-200}
seconds=${3:-15}
work=$(mktemp -d)
broker=
window=
cleanup() {
    [ -n "$window" ] && kill "$window" 2>/dev/null || true
    [ -n "$broker" ] && kill "$broker" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" > "$work/mosquitto.conf"
"$mosquitto" -c "$work/mosquitto.conf" > "$work/mosquitto.log" 2>&1 &
broker=$!
tries=0
until mosquitto_pub -h 127.0.0.1 -p "$port" -t probe -n 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        echo "Mosquitto did not start:" >&2
        cat "$work/mosquitto.log" >&2
        exit 1
    fi
    sleep 0.1
done

mkdir "$work/head"
printf 'kyiv\n' > "$work/head/branches.txt"
printf '[names]\n1\\name=USD\nsize=1\n\n[Office]\nbroker=mqtt://127.0.0.1:%s\ninsecure=true\nbranches=branches.txt\n' \
    "$port" > "$work/head/main.ini"
head -c "$((size * 1024 * 1024))" /dev/zero | tr '\0' 'x' > "$work/status"
mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -r -t rateboard/kyiv/status -f "$work/status"
rm "$work/status"

/usr/bin/time -f '%M' -o "$work/offices.kb" "$build/rateboard-cli" --config "$work/head" offices \
    > "$work/offices.out" 2>&1 || true
echo "offices with a ${size} MB status: peak $(( $(tail -n 1 "$work/offices.kb") / 1024 )) MB," \
    "exit code $(sed -n 's/^Command exited with non-zero status //p' "$work/offices.kb" | grep . || echo 0)"

QT_QPA_PLATFORM=offscreen "$build/rateboard" --head-office --config "$work/head" \
    > "$work/window.out" 2>&1 &
window=$!
sleep "$seconds"
peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$window/status")
echo "head office window with a ${size} MB status, after ${seconds} s: peak ${peak} MB"
