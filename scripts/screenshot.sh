#!/usr/bin/env bash
# screenshot.sh PROGRAM OUTPUT.png [start]: starts the program on the current
# display, optionally presses Start with real input, writes a PNG of the
# window once it is drawn (after Start: once the scan has written its
# summary line) and closes it.
set -eu
program=$1
output=$2
press_start=${3:-}
. "$(dirname "$0")/../tests/lib/x11.sh"
mkdir -p "$(dirname "$output")"

"$program" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
id=$(wait_for_window "$pid" "$VORLUND_TITLE") ||
    { echo "screenshot: the window did not appear" >&2; exit 1; }

if [ "$press_start" = start ]; then
    # Start spans the two top rows at the right end of the top grid row.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH - 60)) 25 click 1
    # The scan's last step writes the summary line under the list, which
    # is empty before the first Start.
    summary_written() {
        local colours
        colours=$(import -window "$id" -crop "$((WIDTH / 2))x20+5+$((HEIGHT - 76))" \
                  -format '%k' info: 2>/dev/null) || return 1
        [ "${colours:-0}" -gt 2 ]
    }
    wait_until 60 summary_written || echo "screenshot: no summary line after Start" >&2
fi

import -window "$id" "$output"
echo "wrote $output"
[ -z "${XCLOSE:-}" ] || "$XCLOSE" "$id"
