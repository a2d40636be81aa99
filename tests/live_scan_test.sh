#!/usr/bin/env bash
# live_scan_test.sh PROGRAM SCREENSHOTS: a scan that takes seconds, driven
# with real input under openbox. PROGRAM is the program built with every
# folder read by a walk slowed down (VORLUND_TEST_FOLDER_DELAY_MS). While a
# scan runs the window repaints its progress; Stop (the Start button)
# empties the list; a drill-down shows its rows at once, and Escape during
# its count leaves them shown, ".." going back at once;
# closing the window during a scan ends the program at once (within 3 s) with
# status 0. A folder below A cannot be read (permissions apply, root's
# included), so A's row is marked. Screenshots of each step are kept in
# SCREENSHOTS.
set -u
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
mkdir -p "$shots"
rm -f "$shots"/*.png
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; chmod -R u+rwx "$work"; rm -rf "$work"' EXIT

# Each folder read takes 1 s. The subfolders of a level are walked at once:
# Start on the tree takes about 2 s (A and B side by side, then their
# subfolders side by side), a drill-down into A 2 s (its subfolders side by
# side, then the one below A/3). Start on the deep tree shows Q's row after
# about 1 s and goes on for 7 s, down D's chain of folders: Stop is clicked
# while the scan surely runs, however loaded the machine.
export VORLUND_TEST_FOLDER_DELAY_MS=1000
# How soon the program must end once closed; a sanitizer's leak check at
# the end of the process takes its own time on top.
limit=${VORLUND_EXIT_LIMIT_MS:-3000}
home=$work/home tree=$work/tree
mkdir -p "$home/.config" "$home/Documents"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
for top in A B; do
    for sub in 1 2 3; do
        mkdir -p "$tree/$top/$sub"
        truncate -s 1G "$tree/$top/$sub/part.img"
    done
done
truncate -s 5G "$tree/disk.iso"
mkdir -p "$tree/A/3/closed"
truncate -s 1G "$tree/A/3/closed/unseen.img"
chmod 000 "$tree/A/3/closed"
deep=$work/deep
mkdir -p "$deep/Q" "$deep/D/1/2/3/4/5/6"
truncate -s 2G "$deep/Q/part.img"
truncate -s 1G "$deep/D/1/2/3/4/5/6/part.img"
truncate -s 5G "$deep/disk.iso"

GO_BACK=128,0,0 FOLDER_1_10GB=160,0,0 FILE_OVER_1GB=0,0,255 FOLDER_UNDER_1GB=65,131,106

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }

# launch: the program, its window found and drawn (sets pid and id).
launch() {
    HOME=$home "$here/unprivileged.sh" "$program" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    id=$(wait_for_window "$pid" "$VORLUND_TITLE") || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
}

at_top() { list_has "$FILE_OVER_1GB" && list_lacks "$GO_BACK"; }
in_a() { list_has "$GO_BACK" && list_lacks "$FILE_OVER_1GB"; }
# A's rows: its subfolders of 1 GB each, each in the colour of a folder of
# up to 1 GB.
a_rows() { in_a && list_has "$FOLDER_UNDER_1GB"; }
list_empty() { list_lacks "$FOLDER_1_10GB" && list_lacks "$FILE_OVER_1GB"; }
# The summary line's strip of the window, as pixels.
summary_pixels() {
    window_shot "$id" -crop "$((WIDTH - 20))x20+10+$((HEIGHT - 75))" +repage rgb:- 2>/dev/null | md5sum
}
type_tree() { # type_tree [PATH]: the tree unless PATH is given
    xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "${1:-$tree}"
}
click_start() { xdotool mousemove --window "$id" $((WIDTH - 60)) 36 click 1; }

launch || { fail "the window did not appear"; finish; }
pass "the window appears under openbox"

# 1. Start on the deep tree, then Stop once Q's row is shown: the window
# repaints its progress meanwhile, and the stopped scan empties the list and
# keeps it empty.
type_tree "$deep"
click_start
sleep 0.3
before=$(summary_pixels)
progressed() { [ "$(summary_pixels)" != "$before" ]; }
expect "the progress line changes during the scan" 5 scanning progressed
expect "a subfolder's row is shown once its total is whole" 5 q_shown \
    list_has "$FOLDER_1_10GB"
click_start # it reads Stop
expect "Stop empties the list" 5 stopped list_empty
sleep 2.5 # the folder read when stopped has ended by now
if list_empty; then pass "the list stays empty"; else fail "rows came after Stop"; fi

# 2. A new Start on the tree, to its end; then a drill-down into A shows
# its rows at once, from what the Start's walk found, while A is counted
# again (its figures marked "~"); Escape during that count leaves A shown
# so, ".." goes back at once, and A opened again is counted again.
type_tree
click_start
expect "Start after a Stop lists the folder" 10 listed at_top
sleep 2 # to the scan's end: the screenshot shows A's row marked
shot marked
xdotool mousemove --window "$id" 60 116 click --repeat 2 --delay 80 1
expect "a drill-down shows the folder's rows during its count" 3 drilling a_rows
xdotool key Escape
sleep 2 # the abandoned walk would have ended by now: nothing changes
if a_rows; then pass "Escape during the count leaves the folder's rows shown"
else fail "the folder's rows did not stay"; fi
shot escaped
xdotool key BackSpace
expect "\"..\" goes back" 3 back at_top
xdotool mousemove --window "$id" 60 116 click --repeat 2 --delay 80 1
expect "the folder is counted again when opened again" 10 reopened in_a
sleep 3 # to the scan's end
if kill -0 "$pid" 2>/dev/null; then pass "Escape outside a scan leaves the window open"
else fail "the window went away"; fi
xdotool key Escape
sleep 0.5
if kill -0 "$pid" 2>/dev/null && in_a; then pass "Escape outside a scan does nothing"
else fail "Escape outside a scan changed something"; fi

# 3. The close button during a scan ends the program at once.
xdotool key alt+F4
wait_for_exit "$pid" 10
launch || { fail "the window did not appear again"; finish; }
type_tree
click_start
sleep 0.5
shot before-close
ax=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
ay=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
asked=$(date +%s%N)
xdotool mousemove $((ax + WIDTH - 8)) $((ay - 10)) click 1
if wait_for_exit "$pid" 5; then
    took=$((($(date +%s%N) - asked) / 1000000))
    wait "$pid"
    status=$?
    if [ "$took" -le "$limit" ]; then pass "closed during a scan: ended in $took ms"
    else fail "closed during a scan: ended only after $took ms (limit $limit)"; fi
    if [ "$status" -eq 0 ]; then pass "closed during a scan: status 0"
    else fail "closed during a scan: status $status"; fi
else
    fail "closing during a scan did not end the program"
fi
finish
