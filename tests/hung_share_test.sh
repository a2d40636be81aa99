#!/usr/bin/env bash
# hung_share_test.sh PROGRAM FAULTFS SCREENSHOTS: the built program on a
# share whose server stops answering (faultfs, listings below one folder
# held for good), driven with real input under openbox: Escape stops the
# Start at once, a Start on a local folder afterwards shows its figures,
# and closing the window during a Start on the share ends the program
# at once (a guard of 3 s) with status 0. Screenshots are kept in SCREENSHOTS.
# Skipped, saying why, where FUSE is not there.
set -u
program=$1
faultfs=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
if [ ! -w /dev/fuse ]; then
    echo "skipped: no access to /dev/fuse"
    exit 77 # ctest reports it Skipped
fi
work=$(mktemp -d)
mkdir -p "$shots"
mnt=$work/mnt
pids=()
fspid=
cleanup() {
    kill "${pids[@]}" 2>/dev/null
    [ -n "$fspid" ] && kill "$fspid" 2>/dev/null && wait "$fspid" 2>/dev/null
    grep -q " $mnt " /proc/mounts && umount -l "$mnt" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
mkdir -p "$home/.config" "$home/Documents" "$work/share/a/many" "$mnt" "$work/local/big"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
for i in $(seq 1 40); do mkdir -p "$work/share/a/many/d$i"; done
truncate -s 5G "$work/local/big/disk.img"
"$faultfs" --rule 'readdir:/a/many/*:hang' "$work/share" "$mnt" &
fspid=$!
wait_until 10 grep -q " $mnt " /proc/mounts || { fail "faultfs did not mount"; finish; }

FOLDER_1_10GB=160,0,0
start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }

launch() {
    HOME=$home "$program" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    id=$(wait_for_window "$pid" "$VORLUND_TITLE") || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
}
# type_and_start PATH: the path typed into the field, and Enter.
type_and_start() {
    xdotool mousemove --window "$id" $((WIDTH * 2 / 5)) 21 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
}
launch || { fail "the window did not appear"; finish; }

# 1. Start on the share; Escape half a second in.
type_and_start "$mnt"
sleep 0.5
shot scanning-share
xdotool key Escape
# The stopped Start empties the list and says so on the summary line,
# which the screenshot keeps.
sleep 0.2
shot escaped
if kill -0 "$pid"; then pass "Escape during a hung request: the window lives"; else fail "the program ended"; fi

# 2. A local folder afterwards: its figures.
type_and_start "$work/local"
expect "a Start on a local folder after it shows its figures" 20 local list_has "$FOLDER_1_10GB"

# 3. Closing during a Start on the share ends the program at once.
type_and_start "$mnt"
sleep 0.5
close_window "$id"
closed=$EPOCHREALTIME
if wait_for_exit "$pid" 5; then
    wait "$pid"
    status=$?
    took=$(awk -v a="$closed" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f", b - a}')
    if [ "$status" -eq 0 ] && awk -v t="$took" 'BEGIN {exit !(t < 3.0)}'; then
        pass "closed during a hung request: ended in $took s with status 0"
    else
        fail "closed during a hung request: status $status after $took s"
    fi
else
    fail "the program did not end after closing during a hung request"
fi
finish
