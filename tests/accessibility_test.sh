#!/usr/bin/env bash
# accessibility_test.sh PROGRAM TREE_FILE: what a screen reader gets of the
# built program, through AT-SPI on a private session bus (run it under
# dbus-run-session). Start is pressed and the rows moved through with real
# input. The list is a table named by the folder it shows: its rows and
# columns, the columns' headers, each cell's text. After each key the focused object must be the current
# row, named "name, size" and described by its kind and size class, with
# the focus events that make a reader speak it; after a drill-down and
# after going back, the first focus event names the row, and no event has
# an empty name. The summary line is a status bar. The picker's field and
# the link must be named. The window's accessible tree after Start is kept
# in TREE_FILE.
set -u
program=$1
tree_file=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
read_atspi=$here/tools/atspi_read.py
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
unset NO_AT_BRIDGE # the display helper silences the bridge for other tests

/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/bus.log" 2>&1 &
pids+=($!)

mkdir -p "$work/docs/Photos"
truncate -s 2G "$work/docs/Photos/p.img"
truncate -s 3000 "$work/docs/notes.pdf"

"$program" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
id=$(wait_for_window "$pid" "$VORLUND_TITLE") || { fail "the window did not appear"; finish; }
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$work/docs"
xdotool mousemove --window "$id" $((WIDTH - 60)) 36 click 1

focused() { "$read_atspi" focused vorlund 2>/dev/null; }
# expect_focus WHAT EXPECTED: the focused object becomes EXPECTED
# (role|name|description) within a few seconds.
expect_focus() {
    if wait_until 5 bash -c "[ \"\$('$read_atspi' focused vorlund 2>/dev/null)\" = '$2' ]"; then
        pass "$1: $2"
    else
        fail "$1: '$(focused)', not '$2'"
    fi
}

expect_focus "after Start" "table row|Photos, 2.00 GB|folder, Folder 1GB - 10GB"
"$read_atspi" tree vorlund > "$tree_file"
table=$("$read_atspi" table vorlund 2>&1)
expected_table="table 'docs, 2 items, 2.00 GB total': 2 rows, 2 columns
headers: Name|Size
row 0: Photos|2.00 GB
row 1: notes.pdf|2.93 KB"
[ "$table" = "$expected_table" ] && pass "the list is a table named by its folder: rows, columns, headers, cells" ||
    fail "the table reads: $table"
status=$("$read_atspi" named vorlund "status bar")
[ "$status" = "$work/docs: 2 items, 2.00 GB total" ] && pass "the summary line is a status bar" ||
    fail "the status bar reads '$status'"
grep -q "\[text\] 'Starting point:'" "$tree_file" && pass "the field is named by its label" ||
    fail "the field has no name"
grep -q "\[link\] 'TALMOR'" "$tree_file" && pass "the link is a link named TALMOR" ||
    fail "the link is not exposed"

# The events a reader speaks from, heard while the keys are pressed.
"$read_atspi" events vorlund 4 > "$work/events.txt" &
listener=$!
wait_until 5 grep -q listening "$work/events.txt"
xdotool key Down
expect_focus "Down" "table row|notes.pdf, 2.93 KB|file, File < 10KB"
xdotool key Home
expect_focus "Home" "table row|Photos, 2.00 GB|folder, Folder 1GB - 10GB"
wait "$listener"
for name in "notes.pdf, 2.93 KB" "Photos, 2.00 GB"; do
    if grep -q "^object:state-changed:focused|table row|$name\$" "$work/events.txt" &&
       grep -q "^object:active-descendant-changed|table row|$name\$" "$work/events.txt"; then
        pass "focus events for $name"
    else
        fail "no focus events for $name"
    fi
done
grep -q "^object:selection-changed|table|docs, 2 items, 2.00 GB total\$" "$work/events.txt" &&
    pass "the table tells its selection's changes" || fail "no selection events"

# first_focus FILE: the name of the object of the first focus event heard.
first_focus() { grep -m 1 "^object:state-changed:focused|" "$1" | cut -d'|' -f3; }
# Moving between folders: the first focus event names the row focused.
for step in "Return|.., go back|back to docs|drill" "BackSpace|Photos, 2.00 GB|folder, Folder 1GB - 10GB|back"; do
    IFS='|' read -r key name description label <<< "$step"
    "$read_atspi" events vorlund 3 > "$work/$label.txt" &
    listener=$!
    wait_until 5 grep -q listening "$work/$label.txt"
    xdotool key "$key"
    expect_focus "$key" "table row|$name|$description"
    wait "$listener"
    if [ "$(first_focus "$work/$label.txt")" = "$name" ] &&
       ! grep -q -E "\|$" "$work/$label.txt"; then
        pass "$key: the first focus event names '$name', no event without a name"
    else
        fail "$key: events heard: $(tr '\n' ';' < "$work/$label.txt")"
    fi
done
xdotool key Return
expect_focus "Enter again" "table row|.., go back|back to docs"
xdotool key End
expect_focus "End" "table row|p.img, 2.00 GB|file, File > 1GB"
finish
