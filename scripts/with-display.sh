#!/usr/bin/env bash
# Runs a command on the current display, or under a virtual X server
# when there is none.
set -eu
export NO_AT_BRIDGE=1
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
# -noreset: by default the server resets whenever its last client leaves,
# and a program that connects during the reset fails to open the display.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"
