#!/usr/bin/env bash
# display_scale_test.sh PROGRAM SHOTS SCALE [--wine]: the built program at a
# display scale (1 or 2), under a window manager (openbox, started here),
# driven with real input: a path typed into the picker and Start clicked.
# On GTK the scale is GDK_SCALE; with --wine, PROGRAM is Vorlund.exe, run
# in the Wine prefix $WINEPREFIX, which the caller has set to 96 * SCALE DPI
# (tests/windows_dpi.sh).
#
# Read from the screenshots, in physical pixels: the window fits on the
# 1920 by 1080 screen; the list's folder and file icons are the pictures
# drawn for 16 * SCALE pixels (their outlines' extents), not the 16-pixel
# ones stretched; the 11.00 GB of the row is not shortened; the legend shows
# its nine lines. Screenshots are kept in SHOTS as scale-SCALE-*.png.
set -u
program=$1
shots=$2
scale=$3
wine=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
mkdir -p "$shots"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/big"
truncate -s 11G "$tree/big/disk.img"
truncate -s 700 "$tree/notes.txt"

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }

if [ "$wine" = --wine ]; then
    # The prefix's DPI is set by the caller (windows_dpi.sh).
    run=$here/../scripts/wine-run.sh
    typed="Z:${tree//\//\\}"
    "$run" "$program" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    find_window() {
        xdotool search --all --onlyvisible --name "^$VORLUND_TITLE\$" 2>/dev/null | head -n 1
    }
    wait_until 60 bash -c "xdotool search --all --onlyvisible --name '^$VORLUND_TITLE\$' | grep -q ." &&
        id=$(find_window) && wait_until 20 window_painted "$id" ||
        { fail "the window did not appear"; finish; }
else
    typed=$tree
    GDK_SCALE=$scale "$program" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    id=$(wait_for_window "$pid" "$VORLUND_TITLE") ||
        { fail "the window did not appear"; finish; }
fi
pass "the window appears at scale $scale"

shot() { window_shot "$id" "$shots/scale-$scale-$1.png"; echo "$shots/scale-$scale-$1.png"; }
eval "$(xdotool getwindowgeometry --shell "$id")"
# The frame (title bar and borders) lies around the client area.
frame=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
IFS=, read -r f_left f_right f_top f_bottom <<< "${frame:-0,0,0,0}"
outer_w=$((WIDTH + f_left + f_right)) outer_h=$((HEIGHT + f_top + f_bottom))
if [ "$outer_w" -le 1920 ] && [ "$outer_h" -le 1080 ] &&
   [ $((X - f_left)) -ge 0 ] && [ $((Y - f_top)) -ge 0 ] &&
   [ $((X + WIDTH + f_right)) -le 1920 ] && [ $((Y + HEIGHT + f_bottom)) -le 1080 ]; then
    pass "the window (${outer_w}x${outer_h} with its frame) is on the 1920x1080 screen"
else
    fail "the window (${outer_w}x${outer_h}, client at $X,$Y, frame $frame) is not on the 1920x1080 screen"
fi
shot 1-open > /dev/null

# The picker's field is at the top left, Start at the top right.
top=$((18 * scale))
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) "$top" click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 15 "$typed"
xdotool mousemove --window "$id" $((WIDTH - 40 * scale)) "$top" click 1

FOLDER_OVER_10GB=255,0,0
LIST_AREA=$((WIDTH * 6 / 10))x$((HEIGHT * 6 / 10))+0+$((50 * scale))
list_has() {
    window_shot "$id" "$work/now.png" 2>/dev/null &&
        has_colour "$work/now.png" "$1" "$LIST_AREA"
}
if wait_until 60 list_has "$FOLDER_OVER_10GB"; then
    pass "Start lists the typed folder"
else
    fail "Start lists the typed folder"
fi
sleep 0.5 # the rows' icons and the fitted columns, painted after the rows
started=$(shot 2-started)

# extent IMAGE RGB: the width and height of what is drawn in that colour in
# the list's area.
extent() {
    convert "$1" -crop "$LIST_AREA" +repage -fill black +opaque "rgb($2)" \
        -fill white -opaque "rgb($2)" -bordercolor black -border 1 -trim \
        -format '%w %h' info: 2>/dev/null
}
# The drawings' outlines: the folder's 14 by 13 pixels at 16, 30 by 27 at
# 32 (a 16-pixel folder doubled would be 28 by 26); the page's 12 by 16
# and 25 by 32 (24 by 32 doubled).
case $scale in
    1) folder_expected="14 13" file_expected="12 16" ;;
    2) folder_expected="30 27" file_expected="25 32" ;;
esac
folder=$(extent "$started" 122,90,0)
file=$(extent "$started" 64,64,64)
[ "$folder" = "$folder_expected" ] &&
    pass "the folder icon is drawn for $((16 * scale)) pixels ($folder)" ||
    fail "the folder icon's outline is $folder, not $folder_expected"
[ "$file" = "$file_expected" ] &&
    pass "the file icon is drawn for $((16 * scale)) pixels ($file)" ||
    fail "the file icon's outline is $file, not $file_expected"

# "11.00 GB" in the row's colour, whole: the last run of columns holding
# that colour (runs further apart than a space are separate words) is the
# size; a text shortened to fit ("11.0...") would be narrower.
last_run_width() {
    local width=${LIST_AREA%%x*}
    convert "$1" -crop "$LIST_AREA" +repage -fill black +opaque "rgb($2)" \
        -fill white -opaque "rgb($2)" -scale "${width}x1!" -depth 8 txt:- |
        awk -F'[,:]' -v gap=$((12 * scale)) '
            NR > 1 && $0 !~ /#000000/ {
                x = $1 + 0
                if (start == "" || x - end > gap) start = x
                end = x
            }
            END { print (start == "" ? 0 : end - start + 1) }'
}
size_w=$(last_run_width "$started" "$FOLDER_OVER_10GB")
if [ "$size_w" -ge $((40 * scale)) ]; then
    pass "the folder's size is drawn whole (${size_w} pixels wide)"
else
    fail "the folder's size is only ${size_w} pixels wide"
fi

# The legend: each of its colours shows in the side panel.
PANEL_AREA=$((WIDTH * 4 / 10))x$((HEIGHT - 60 * scale))+$((WIDTH * 6 / 10))+$((40 * scale))
missing=""
for colour in 255,0,0 160,0,0 65,131,106 0,0,255 0,0,192 0,0,96 0,0,32 \
              63,63,63 138,138,138; do
    has_colour "$started" "$colour" "$PANEL_AREA" || missing="$missing $colour"
done
[ -z "$missing" ] && pass "the legend shows its nine lines" ||
    fail "the legend lacks the colours$missing"

# Closing ends the program with status 0: on GTK through the window
# manager's close; under Wine with Quit. (Wine in this X server at times
# ignores the window manager's close once another Wine prefix has shown
# windows on it; tests/windows_program_test.sh covers that close.)
if [ "$wine" = --wine ]; then
    xdotool mousemove --window "$id" $((WIDTH - 40 * scale)) $((HEIGHT - 22 * scale)) click 1
else
    close_window "$id"
fi
if wait_for_exit "$pid" 30; then
    wait "$pid"
    status=$?
    [ "$status" = 0 ] && pass "closed: status 0" || fail "closed: status $status"
else
    fail "the program did not end when closed"
    window_shot root "$shots/scale-$scale-3-not-closed.png"
fi
finish
