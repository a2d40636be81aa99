#!/usr/bin/env bash
# real_input_test.sh PROGRAM SCREENSHOTS: the built program driven as a
# person drives it, under a window manager (openbox, started here), with
# real input only: a path typed into the picker, Start, double-clicks, the
# keyboard alone, File Details opened and closed with Enter, the tab order,
# and the close button of the title bar. Each step waits for what it
# expects to see, keeps a screenshot in SCREENSHOTS and checks it.
set -u
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
mkdir -p "$shots"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# The tree typed into the picker; the picker starts elsewhere (an empty
# documents folder), so only typing can bring it there.
home=$work/home tree=$work/tree
mkdir -p "$home/.config" "$home/Documents" "$tree/A/inner" "$tree/B/inner"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
truncate -s 2G "$tree/A/inner/a.img"
truncate -s 3G "$tree/B/inner/b.img"
truncate -s 5G "$tree/disk.iso"
truncate -s 700 "$tree/notes.txt"
truncate -s 5M "$tree/.hidden.bin"

# Size-class colours that tell the states apart.
GO_BACK=128,0,0 FOLDER_1_10GB=160,0,0 FILE_OVER_1GB=0,0,255 FILE_1_10MB=0,0,32

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }

HOME=$home "$program" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
id=$(wait_for_window "$pid" "$VORLUND_TITLE") || { fail "the window did not appear"; finish; }
pass "the window appears under openbox"

# The starting folder shows its 5 GB file; either subfolder shows only its
# folder "inner" of 2 or 3 GB. (A selected row is drawn in the highlight's
# colours, so what is looked for is never the row just clicked.)
at_top() { list_has "$FILE_OVER_1GB"; }
in_subfolder() { list_lacks "$FILE_OVER_1GB" && list_has "$FOLDER_1_10GB"; }
windows_of_program() { xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# 1. Type the path into the picker's field, a key at a time.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$tree"
shot typed > /dev/null
if [ "$(windows_of_program)" -eq 1 ]; then pass "typing opens no box"; else fail "typing opened a box"; fi

# 2. Start scans what was typed; hidden files stay out.
xdotool mousemove --window "$id" $((WIDTH - 60)) 36 click 1
expect "Start lists the typed folder" 20 start list_has "$FOLDER_1_10GB"
list_has "$FILE_OVER_1GB" && list_lacks "$FILE_1_10MB" && pass "files listed, hidden one left out" ||
    fail "the typed folder's files"

# 3. Double-click the first row (a folder: folders come first), then "..".
# A person's two double-clicks are apart in time: clicks within the
# toolkit's double-click time of the last one would make a triple click.
gesture_pause() { sleep 0.5; }
xdotool mousemove --window "$id" 60 116 click --repeat 2 --delay 80 1
expect "double-click drills into a folder" 20 drilled in_subfolder
list_has "$GO_BACK" && pass "the folder is headed by \"..\"" || fail "no \"..\" row"
gesture_pause
xdotool mousemove --window "$id" 60 116 click --repeat 2 --delay 80 1
expect "double-click on \"..\" goes back" 20 back at_top

# 4. The keyboard alone: the list has the focus and a current row.
xdotool key Return
expect "Enter drills into the first folder" 20 key-drilled in_subfolder
xdotool key Home Return
expect "Home, Enter goes back" 20 key-back at_top
xdotool key End Return
if details=$(wait_for_window "$pid" "File Details"); then
    pass "Enter on a file opens File Details"
    window_shot "$details" "$shots/$(printf '%02d' $((step + 1)))-details.png"
    step=$((step + 1))
    wait_until 10 has_focus "$details" || fail "File Details did not get the focus"
    xdotool key Return
    expect "Enter closes File Details" 20 details-closed \
        bash -c "! xwininfo -id $details 2>/dev/null | grep -q IsViewable"
else
    fail "Enter on a file opens File Details"
fi

# 5. Tab order: from the field, Browse, the box, Start.
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$tree"
xdotool key Tab Tab space Tab Return
expect "Tab, Tab, Space, Tab, Enter ticks the box and starts" 20 tab-order list_has "$FILE_1_10MB"

# 6. The close button of the title bar ends the program with status 0.
ax=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
ay=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
window_shot root -crop "$((WIDTH + 20))x40+$((ax - 10))+$((ay - 30))" "$shots/$(printf '%02d' $((step + 1)))-title-bar.png"
xdotool mousemove $((ax + WIDTH - 8)) $((ay - 10)) click 1
if wait_for_exit "$pid" 10; then
    wait "$pid"
    status=$?
    if [ "$status" -eq 0 ]; then pass "closed from the title bar: status 0"; else fail "closed from the title bar: status $status"; fi
else
    fail "the close button did not end the program"
fi
finish
