#!/usr/bin/env bash
# windows_program_test.sh EXE SCREENSHOTS: the built Vorlund.exe under Wine,
# under a window manager (openbox, started here), driven with real input:
# the window appears with its title, a path typed into the picker and a
# click on Start fill the list, a double-click drills down, and closing the
# window from its title bar ends the program with status 0, as Quit does.
# Screenshots of the steps are kept in SCREENSHOTS.
set -u
exe=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
run=$here/../scripts/wine-run.sh
work=$(mktemp -d)
mkdir -p "$shots"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# Wine shows the machine's root as drive Z:.
tree=$work/tree
mkdir -p "$tree/A/inner" "$tree/B"
truncate -s 2G "$tree/A/inner/a.img"
truncate -s 5G "$tree/disk.iso"
truncate -s 700 "$tree/notes.txt"
windows_tree="Z:${tree//\//\\}"

GO_BACK=128,0,0 FOLDER_1_10GB=160,0,0 FILE_OVER_1GB=0,0,255

passes=0 failures=0
pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
}

openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wait_until 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { fail "openbox did not start"; finish; }

# Wine's processes are not the one started here: windows are found by name.
window_named() {
    xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
has_window_named() { [ -n "$(window_named "$1")" ]; }
wait_for_window_named() {
    local id
    wait_until "$2" has_window_named "$1" || return 1
    id=$(window_named "$1")
    wait_until 20 window_painted "$id" || return 1
    echo "$id"
}

# start: runs the program; sets pid and id (its window).
start() {
    "$run" "$exe" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    # A fresh prefix's first program takes a while to come up.
    id=$(wait_for_window_named "$VORLUND_TITLE" 60)
}
exit_status() {
    wait_for_exit "$pid" 30 || { echo timeout; return; }
    wait "$pid"
    echo $?
}
list_has() {
    import -window "$id" "$work/now.png" 2>/dev/null &&
        has_colour "$work/now.png" "$1" "$LIST_AREA"
}

start || { fail "the window did not appear"; finish; }
pass "the window appears, titled \"$VORLUND_TITLE\""
import -window "$id" "$shots/windows-1-open.png"
eval "$(xdotool getwindowgeometry --shell "$id")"
LIST_AREA=$((WIDTH * 3 / 4))x$((HEIGHT / 2))+0+$((HEIGHT / 5))

# Type the path into the picker's field, then click Start.
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 16 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$windows_tree"
import -window "$id" "$shots/windows-2-typed.png"
xdotool mousemove --window "$id" $((WIDTH - 50)) 16 click 1
if wait_until 30 list_has "$FOLDER_1_10GB" && list_has "$FILE_OVER_1GB"; then
    pass "Start lists the typed folder"
else
    fail "Start lists the typed folder"
fi
import -window "$id" "$shots/windows-3-started.png"

# Folders come first: the first row is A, holding 2 GB.
xdotool mousemove --window "$id" 60 "$FIRST_ROW_Y" click --repeat 2 --delay 80 1
if wait_until 20 list_has "$GO_BACK"; then
    pass "a double-click drills into a folder"
else
    fail "a double-click drills into a folder"
fi
import -window "$id" "$shots/windows-4-drilled.png"

# The close button of the title bar, as openbox draws it.
xdotool mousemove --window "$id" $((WIDTH - 10)) -10 click 1
status=$(exit_status)
[ "$status" = 0 ] && pass "closed from the title bar: status 0" ||
    fail "closed from the title bar: status $status"

finish
