#!/usr/bin/env bash
# screenshot.sh PROGRAM OUTPUT.png [start]: starts the program on the current
# display, optionally presses Start with real input, writes a PNG of the
# window and closes it.
set -eu
program=$1
output=$2
press_start=${3:-}
title="Vorlund - File Inventory and Disk Usage Analyzer"
mkdir -p "$(dirname "$output")"

"$program" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
id=""
for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.1
done
[ -n "$id" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
sleep 1

if [ "$press_start" = start ]; then
    # Start spans the two top rows at the right end of the top grid row.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH - 60)) 25 click 1
    sleep "${SCAN_WAIT:-3}"
fi

import -window "$id" "$output"
echo "wrote $output"
[ -z "${XCLOSE:-}" ] || "$XCLOSE" "$id"
