#!/usr/bin/env bash
# The Windows build tried under Wine, in a Wine prefix of its own made anew:
#
#   test-windows.sh HOST_BUILD WINDOWS_BUILD JOBS
#
# 1. the Windows suites (ctest, through CMAKE_CROSSCOMPILING_EMULATOR);
# 2. rateboard-cli.exe send, and the panel's Send by Ctrl+Return under Xvfb,
#    from dist/ on COM5, which Wine maps to a pseudo-terminal tapped on its
#    way to the Linux simulator: every byte each puts on the line must be the
#    bytes the Linux rateboard-cli sends for the same configuration;
# 3. the installer, silently: its files, Start-menu entries and uninstaller
#    entry; the panel started from the Start-menu entry works in
#    %APPDATA%\rateboard; the silent uninstall takes everything away again.
# Prints "N passed, N failed" and fails when anything did.
set -uo pipefail

host_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$windows_build/dist
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_build/CMakeCache.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/rateboard-windows.XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
# Wine takes the programs' arguments and file names in the Unix locale's
# encoding; without one of UTF-8 a Cyrillic name would not arrive whole.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
passed=0
failed=0
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wineserver -k 2>/dev/null
    wait 2>/dev/null
    # RATEBOARD_KEEP_WORK keeps the logs, the records and the prefixes.
    [ -n "${RATEBOARD_KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

check() {
    local name=$1
    shift
    if "$@"; then
        echo "PASS   : $name"
        passed=$((passed + 1))
    else
        echo "FAIL!  : $name"
        failed=$((failed + 1))
    fi
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tries=$1
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
# Wine hands no variable named QT_... to Windows programs; the prefix's user
# environment does.
set_environment() {
    wine reg add 'HKCU\Environment' /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
}

# 1. The suites, headless, in a prefix of their own.
cmake --build "$windows_build" -j "$jobs" || exit 1
WINEPREFIX=$work/suites-wine
wineboot --init >/dev/null 2>&1
set_environment QT_QPA_PLATFORM offscreen
set_environment QT_LOGGING_RULES 'rateboard.*.debug=false'
wineserver -w
check "Windows suites under Wine" \
    ctest --test-dir "$windows_build" -j "$jobs" --output-on-failure
wineserver -k

# The programs, on a display, in a prefix as a fresh Windows has it. The
# display comes first: Wine's desktop process, started with the prefix, puts
# every window on the display it was started with. The display is one of
# Xvfb's own choosing, so that no other server is in the way.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 test -s "$work/display" || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
# COM5 is the tapped pseudo-terminal; Wine reads its ports when it starts.
WINEPREFIX=$work/wine
wineboot --init >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$work/link" /f >/dev/null 2>&1
wineserver -w

# 2. The line, end to end.
"$host_build/sim/rateboard-sim" --quiet --link "$work/bus" 1:static:16 2:static:16 3:dynamic:30 \
    > "$work/sim.log" 2>&1 &
pids+=($!)
wait_for 100 test -e "$work/bus" || { echo "The bus simulator did not start." >&2; exit 1; }

# The demo's boards without the clock, whose frames carry the time.
configure() {
    "$root/tools/demo-config.sh" "$1" "$2"
    sed -i '/^4\\name=Clock$/d; /^5\\name=Old_board$/d; s/^size=5$/size=3/' "$1/main.ini"
    rm -f "$1/devices/Clock.ini" "$1/devices/Old_board.ini"
}

tap_pid=
start_tap() {
    rm -f "$work/$1.rec" "$work/link"
    touch "$work/$1.rec"
    "$root/tests/windows/line-tap.py" "$work/bus" "$work/link" "$work/$1.rec" &
    tap_pid=$!
    pids+=("$tap_pid")
    wait_for 50 test -e "$work/link"
}
stop_tap() {
    kill "$tap_pid" 2>/dev/null
    wait "$tap_pid" 2>/dev/null
}
same_bytes() { [ -s "$work/$1.rec" ] && cmp "$work/$1.rec" "$work/$2.rec"; }
size_reached() { [ "$(stat -c %s "$work/$1.rec")" -ge "$(stat -c %s "$work/$2.rec")" ]; }

configure "$work/linux" "$work/link"
start_tap linux
check "Linux rateboard-cli send" "$host_build/rateboard-cli" --config "$work/linux" send
stop_tap

configure "$work/windows" COM5
start_tap cli
check "rateboard-cli.exe send" wine "$dist/bin/rateboard-cli.exe" --config "$(windows_path "$work/windows")" send
stop_tap
check "rateboard-cli.exe puts the same bytes on COM5 as the Linux CLI" same_bytes cli linux

start_tap panel
(cd "$work/windows" && exec wine "$dist/bin/rateboard.exe" > "$work/panel.log" 2>&1) &
panel=$!
pids+=("$panel")
# Waits for the main window to be mapped, then types the Send shortcut into
# it. A key that comes before the window takes input is lost, so a Send that
# has put nothing on the line after a while is asked for again; the records
# are compared as far as the Linux one goes.
press_send() {
    timeout 180 xdotool search --sync --onlyvisible --name "Exchange Rates" windowfocus --sync \
        key ctrl+Return >> "$work/xdotool.log" 2>&1
}
panel_sent() {
    local presses=0
    while [ "$presses" -lt 5 ]; do
        press_send
        presses=$((presses + 1))
        wait_for 100 test -s "$work/panel.rec" && break
    done
    wait_for 300 size_reached panel linux
}
same_start() { cmp -n "$(stat -c %s "$work/linux.rec")" "$work/panel.rec" "$work/linux.rec"; }
check "the panel's Send puts as many bytes on COM5 as the Linux CLI" panel_sent
check "  ... byte for byte" same_start
journal_has_rates() { grep -q 'RATE USD buy 41,25 sell 41,80' "$work/windows/journal/"*.log; }
check "the sends are in the journal" journal_has_rates
import -window root "$windows_build/panel-under-wine.png" 2>/dev/null
wine taskkill /IM rateboard.exe /F >/dev/null 2>&1
wait "$panel" 2>/dev/null
stop_tap

# Non-ASCII names and UTF-8 on the console: a folder named in Cyrillic is
# found, and its name comes back in an error as UTF-8. The lines on Windows
# end in CR LF.
cyrillic="$work/Касса"
configure "$cyrillic" COM5
"$host_build/rateboard-cli" --config "$cyrillic" rates > "$work/rates-linux.csv"
rates_match() {
    wine "$dist/bin/rateboard-cli.exe" --config "$(windows_path "$cyrillic")" rates \
        > "$work/rates-windows.csv" &&
        tr -d '\r' < "$work/rates-windows.csv" | cmp - "$work/rates-linux.csv"
}
check "rateboard-cli.exe reads a folder named in Cyrillic" rates_match
named_in_utf8() {
    wine "$dist/bin/rateboard-cli.exe" --config "$(windows_path "$work/Нет")" rates \
        2> "$work/missing.txt"
    grep -q 'Нет' "$work/missing.txt"
}
check "rateboard-cli.exe writes a Cyrillic name as UTF-8" named_in_utf8

# The credentials file's check: a file that other accounts may read is
# refused before any connection; the owner's own file passes, and the
# connection to a port where nobody listens is refused at once.
office=$work/office
mkdir -p "$office"
printf '[Office]\nbroker=mqtts://127.0.0.1:1\ncredentials=office.cred\n' > "$office/main.ini"
printf 'head:secret\n' > "$office/office.cred"
offices() {
    wine "$dist/bin/rateboard-cli.exe" --config "$(windows_path "$office")" offices \
        > "$work/offices.txt" 2>&1
}
credentials_refused() {
    chmod 644 "$office/office.cred"
    offices
    [ $? -eq 3 ] && grep -q 'may be read by other accounts' "$work/offices.txt"
}
check "rateboard-cli.exe refuses a credentials file that others may read" credentials_refused
credentials_taken() {
    chmod 600 "$office/office.cred"
    offices
    [ $? -eq 5 ] && grep -q 'Connection refused' "$work/offices.txt"
}
check "  ... takes the owner's own, and hears the broker's port refuse" credentials_taken

# 3. The installer.
installed="$WINEPREFIX/drive_c/Program Files/Rateboard"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\rateboard'
check "silent install" wine "$windows_build/rateboard-setup-$version.exe" /S
check "  ... the programs and Qt's platform" test -f "$installed/bin/rateboard.exe" -a \
    -f "$installed/bin/rateboard-cli.exe" -a -f "$installed/plugins/platforms/qwindows.dll"
check "  ... the Start-menu entries" test -f "$menu/Exchange Rates.lnk" -a \
    -f "$menu/Exchange Rates — Head Office.lnk"
check "  ... the uninstaller, registered" wine reg query "$uninstall_key" /v UninstallString

appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
rm -rf "$appdata/rateboard"
configure "$appdata/rateboard" COM5
wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Exchange Rates.lnk' \
    > "$work/start.log" 2>&1
check "the Start-menu panel works in %APPDATA%\\rateboard" \
    wait_for 600 test -e "$appdata/rateboard/rateboard.lock"

# The folder's lock: refused while the panel runs; once the panel is gone
# without letting go, its lock is taken over.
set_rate() {
    wine "$installed/bin/rateboard-cli.exe" --config "C:\\users\\$(id -un)\\AppData\\Roaming\\rateboard" \
        set-rate USD 41,30 41,90 > "$work/set-rate.txt" 2>&1
}
refused_while_held() { set_rate; [ $? -eq 4 ]; }
check "rateboard-cli.exe is refused the folder the panel holds (exit code 4)" refused_while_held
wine taskkill /IM rateboard.exe /F >/dev/null 2>&1
wineserver -w 2>/dev/null
taken_over() { set_rate && grep -q 'no longer runs, was taken over' "$work/set-rate.txt"; }
check "  ... and takes the lock over once the panel is gone" taken_over
wineserver -w 2>/dev/null

# The uninstaller runs from a copy of itself and returns at once; the copy
# is done when Wine has no process left.
uninstall() { wine "$installed/uninstall.exe" /S && wineserver -w; }
check "silent uninstall" uninstall
check "  ... the files and entries are gone" bash -c "! test -e '$installed/bin' &&
    ! test -e '$menu/Exchange Rates.lnk' && ! test -e '$installed/uninstall.exe'"
check "  ... and so is the uninstaller's registration" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"

echo "Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
