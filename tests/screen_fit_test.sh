#!/usr/bin/env bash
# screen_fit_test.sh WIDTH HEIGHT SCALE COMMAND...: runs COMMAND on a
# virtual X server of its own, a screen of WIDTH x HEIGHT logical pixels at
# display scale SCALE (GDK_SCALE; the server's screen is SCALE times as
# large), under the openbox window manager, which sets the work area and
# frames the window as a desktop does.
set -u
width=$1 height=$2 scale=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 "$((width * scale))x$((height * scale))x24" -nolisten tcp \
    -noreset 2> /dev/null)
pids+=($!)
read -r -t 20 number <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$number GDK_SCALE=$scale GDK_BACKEND=x11
start_openbox /dev/null || { echo "openbox did not start"; exit 1; }
[ -n "${VORLUND_SCREENSHOT:-}" ] && mkdir -p "$(dirname "$VORLUND_SCREENSHOT")"
"$@"
