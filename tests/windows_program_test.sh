#!/usr/bin/env bash
# windows_program_test.sh EXE SCREENSHOTS: the built Vorlund.exe under Wine,
# under a window manager (openbox, started here), driven with real input:
# the window appears with its title, a path typed into the picker and a
# click on Start fill the list, a double-click drills down, Enter goes back,
# and closing the window (Alt+F4, which openbox handles as its close button)
# ends the program with status 0, as Quit does.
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

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }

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

# start: runs the program; sets pid and id (its window). A window of an
# earlier run is gone first, so that it is not taken for the new one.
start() {
    wait_until 20 bash -c "! xdotool search --onlyvisible --name '^$VORLUND_TITLE\$' | grep -q ." ||
        return 1
    "$run" "$exe" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    # A fresh prefix's first program takes a while to come up.
    id=$(wait_for_window_named "$VORLUND_TITLE" 60)
}
# exit_status: waits up to 30 s for the program to end; sets status.
exit_status() {
    if wait_for_exit "$pid" 30; then
        wait "$pid"
        status=$?
    else
        status="none: still running"
    fi
}
list_has() {
    window_shot "$id" "$work/now.png" 2>/dev/null &&
        has_colour "$work/now.png" "$1" "$LIST_AREA"
}

start || { fail "the window did not appear"; finish; }
pass "the window appears, titled \"$VORLUND_TITLE\""
window_shot "$id" "$shots/windows-1-open.png"
eval "$(xdotool getwindowgeometry --shell "$id")"
LIST_AREA=$((WIDTH * 3 / 4))x$((HEIGHT / 2))+0+60

# Type the path into the picker's field, then click Start.
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 16 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$windows_tree"
window_shot "$id" "$shots/windows-2-typed.png"
xdotool mousemove --window "$id" $((WIDTH - 50)) 16 click 1
if wait_until 30 list_has "$FOLDER_1_10GB" && list_has "$FILE_OVER_1GB"; then
    pass "Start lists the typed folder"
else
    fail "Start lists the typed folder"
fi
window_shot "$id" "$shots/windows-3-started.png"

# Folders come first: the first row is A, holding 2 GB.
xdotool mousemove --window "$id" 60 90 click --repeat 2 --delay 80 1
if wait_until 20 list_has "$GO_BACK"; then
    pass "a double-click drills into a folder"
else
    fail "a double-click drills into a folder"
fi
window_shot "$id" "$shots/windows-4-drilled.png"

# The keyboard: the list has the focus, and Enter acts on its current row,
# the ".." row that heads the folder.
xdotool key Return
if wait_until 20 list_has "$FILE_OVER_1GB"; then
    pass "Enter on \"..\" goes back"
else
    fail "Enter on \"..\" goes back"
fi
window_shot "$id" "$shots/windows-5-back.png"

# Alt+F4: openbox closes the window as its title bar's close button does.
# The keys are typed, not sent to the window: sent, they reach Wine and not
# openbox, and Wine took them for Alt+F4 only every other time.
timeout 10 xdotool windowactivate --sync "$id" 2>/dev/null
xdotool key --clearmodifiers alt+F4
exit_status
[ "$status" = 0 ] && pass "closed from the title bar: status 0" ||
    fail "closed from the title bar: status $status"

# Quit, clicked, ends it with status 0 too.
start || { fail "the window did not appear again"; finish; }
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH - 40)) $((HEIGHT - 22)) click 1
exit_status
[ "$status" = 0 ] && pass "Quit: status 0" || fail "Quit: status $status"

finish
