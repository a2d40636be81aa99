#!/usr/bin/env bash
# keyboard_test.sh PROGRAM SCREENSHOTS: the built program walked through a
# tree with the keyboard alone, under a window manager (openbox, started
# here), with real input: "~/..." typed into the field and Enter to start,
# Alt+Up and BackSpace to go back, the folder just left as the current row
# after going back, nothing above the starting folder; File Details of a
# 255-character name within the screen; and the folder chooser, used with
# real input, recording no folder among recent files. Each step waits for
# what it expects to see and keeps a screenshot in SCREENSHOTS.
set -u
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
mkdir -p "$shots"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# The tree, in the home folder: two folders whose files have size classes
# of their own, and a large file at the top.
home=$work/home
mkdir -p "$home/.config" "$home/Documents" "$home/K/one" "$home/K/two"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
truncate -s 20M "$home/K/one/x.bin"   # File 10MB - 100MB
truncate -s 200M "$home/K/two/y.bin"  # File 100MB - 1GB
truncate -s 2G "$home/K/z.bin"        # File > 1GB
long=$(printf 'n%.0s' $(seq 1 255))
truncate -s 5 "$home/K/$long"
C_ONE=0,0,96 C_TWO=0,0,192 C_TOP=0,0,255

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }
HOME=$home XDG_DATA_HOME= "$program" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
id=$(wait_for_window "$pid" "$VORLUND_TITLE") || { fail "the window did not appear"; finish; }

at_top() { list_has "$C_TOP"; }
in_one() { list_has "$C_ONE" && list_lacks "$C_TWO" && list_lacks "$C_TOP"; }
in_two() { list_has "$C_TWO" && list_lacks "$C_ONE" && list_lacks "$C_TOP"; }

# 1. "~/K" typed into the field, and Enter: the folder in the home folder.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "~/K"
xdotool key Return
expect "~/K and Enter in the field list the home folder's K" 20 typed-enter at_top

# 2. The folders come first in the file system's order: which is which.
order=$(ls -U "$home/K" | grep -v -e '\.bin$' -e '^nnn')
first=$(echo "$order" | head -n 1)
second=$(echo "$order" | tail -n 1)
in_second() { if [ "$second" = one ]; then in_one; else in_two; fi; }
in_first() { if [ "$first" = one ]; then in_one; else in_two; fi; }

# 3. Home, Down, Enter: into the second folder; Alt+Up back; Enter opens
# the second folder again, since the folder left is the current row.
xdotool key Home Down Return
expect "Home, Down, Enter opens the second folder" 20 second in_second
xdotool key alt+Up
expect "Alt+Up goes back" 20 alt-up at_top
xdotool key Return
expect "after going back, the folder left is current: Enter opens it again" 20 again in_second
xdotool key BackSpace
expect "BackSpace goes back" 20 backspace at_top
xdotool key Up Return
expect "Up from the folder left, Enter: the first folder" 20 first in_first
xdotool key BackSpace
wait_until 20 at_top
xdotool key BackSpace alt+Up
sleep 0.5
if at_top && [ "$(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -eq 1 ]; then
    pass "at the starting folder BackSpace and Alt+Up do nothing"
else
    fail "BackSpace or Alt+Up at the starting folder"
fi
shot at-start

# 4. File Details of a 255-character name: the box stays on the screen.
xdotool key End Return
if details=$(wait_for_window "$pid" "File Details"); then
    window_shot "$details" "$shots/$(printf '%02d' $((step + 1)))-long-details.png"
    step=$((step + 1))
    eval "$(xdotool getwindowgeometry --shell "$details")"
    screen=$(xdotool getdisplaygeometry | cut -d' ' -f1)
    if [ "$WIDTH" -le "$screen" ] && [ "$WIDTH" -le 1280 ]; then
        pass "File Details of a 255-character name: $WIDTH pixels wide, screen $screen"
    else
        fail "File Details is $WIDTH pixels wide on a screen of $screen"
    fi
    xdotool key Return
    wait_until 10 bash -c "! xwininfo -id $details 2>/dev/null | grep -q IsViewable"
else
    fail "End, Enter opens File Details"
fi

# 5. The folder chooser, with real input: a folder chosen there is not
# recorded among recent files.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH - 180)) 21 click 1
other_window() {
    xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$id" | head -n 1
}
if wait_until 20 bash -c "[ -n \"\$(xdotool search --all --onlyvisible --pid $pid | grep -vx $id)\" ]"; then
    chooser=$(other_window)
    wait_until 20 window_painted "$chooser"
    window_shot "$chooser" "$shots/$(printf '%02d' $((step + 1)))-chooser.png"
    step=$((step + 1))
    xdotool key ctrl+l
    xdotool type --delay 15 "$home/K/one/"
    xdotool key Return
    wait_until 10 bash -c "! xwininfo -id $chooser 2>/dev/null | grep -q IsViewable"
    xdotool mousemove --window "$id" $((WIDTH - 60)) 36 click 1
    expect "a folder chosen in the chooser is scanned by Start" 20 chooser-start in_one
    # GTK may create the list empty where there is none; what matters is
    # that no folder is recorded in it.
    recent=$home/.local/share/recently-used.xbel
    if [ ! -e "$recent" ] || ! grep -q "<bookmark " "$recent"; then
        pass "the chooser recorded no folder among recent files"
    else
        fail "recently-used.xbel records: $(grep -o 'href="[^"]*"' "$recent" | head -n 3)"
    fi
else
    fail "the folder chooser did not open"
fi

close_window "$id"
wait_for_exit "$pid" 10 || fail "the program did not end"
finish
