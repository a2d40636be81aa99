#!/usr/bin/env bash
# frames_test.sh PROGRAM FRAMEWATCH: what the eye sees of the built program
# under a window manager, driven with real keys: a Start, then first visits
# to eight folders, each followed by BackSpace back to the starting folder.
# FRAMEWATCH looks at the window every 3 ms meanwhile; once the list has
# rows, no frame may show it blank (between two levels), and no frame may
# show the Start/Stop button without its label.
set -u
program=$1
watch=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# Eight folders of 30 subfolders of 20 files: a first visit to each shows
# its rows at once from the Start's walk, then counts them again.
tree=$work/tree
for d in $(seq 1 8); do
    for s in $(seq 1 30); do
        mkdir -p "$tree/d$d/s$s"
        for f in $(seq 1 20); do
            truncate -s "$((d * s * f))K" "$tree/d$d/s$s/f$f"
        done
    done
done

start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }
"$program" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
id=$(wait_for_window "$pid" "$VORLUND_TITLE") || { fail "the window did not appear"; finish; }
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$tree"

"$watch" "$id" 14 > "$work/frames" &
watcher=$!
pids+=($watcher)
sleep 0.3
xdotool key Return
sleep 2
for i in $(seq 1 8); do
    keys=Home
    for _ in $(seq 1 "$i"); do keys="$keys Down"; done
    xdotool key $keys Return
    sleep 0.6
    xdotool key BackSpace
    sleep 0.4
done
wait "$watcher"

frames=$(wc -l < "$work/frames")
listed=$(awk '$2 > 0 {print NR; exit}' "$work/frames")
if [ -z "$listed" ]; then
    fail "the list never showed a row ($frames frames)"
    finish
fi
blank=$(awk -v from="$listed" 'NR > from && $2 == 0 {print $1 " ms"}' "$work/frames")
if [ -z "$blank" ]; then
    pass "the list is never blank between two levels ($frames frames)"
else
    fail "the list is blank at $(echo $blank | tr '\n' ' ')"
fi
unlabelled=$(awk '$3 == 0 {print $1 " ms"}' "$work/frames")
if [ -z "$unlabelled" ]; then
    pass "the Start/Stop button always shows its label"
else
    fail "the button shows no label at $(echo $unlabelled | tr '\n' ' ')"
fi
# The checks above saw what they were meant to: the label changed, and the
# list changed at each visit and each way back.
labels=$(awk '{print $3}' "$work/frames" | sort -u | wc -l)
levels=$(awk -v from="$listed" 'NR > from && $2 != last {n++} {last = $2} END {print n + 0}' "$work/frames")
if [ "$labels" -ge 2 ] && [ "$levels" -ge 16 ]; then
    pass "the button changed its label and the list its level ($levels changes)"
else
    fail "too little was seen: $labels labels, $levels changes of the list"
fi
finish
