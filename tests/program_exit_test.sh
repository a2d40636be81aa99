#!/usr/bin/env bash
# Starts the built program on the current display, ends it the ways a user
# does (the Quit button; the keyboard alone, tabbing from the folder field
# past Browse, the box, Start, the list and the link to Quit; the title
# bar's close) and checks that it exits with status 0 each time.
set -u
program=$1
xclose=$2
. "$(dirname "$0")/lib/x11.sh"
failures=0

# Runs the program, ends it with the given action, checks the status.
check() {
    local how=$1 pid id status
    "$program" >/dev/null 2>&1 &
    pid=$!
    if ! id=$(wait_for_window "$pid" "$VORLUND_TITLE"); then
        echo "FAIL $how: the window did not appear"
        kill "$pid" 2>/dev/null
        failures=$((failures + 1))
        return
    fi
    case $how in
        quit)
            # The Quit button sits at the right end of the bottom row.
            eval "$(xdotool getwindowgeometry --shell "$id")"
            xdotool mousemove --window "$id" $((WIDTH - 25)) $((HEIGHT - 15)) click 1 ;;
        keyboard)
            # Six tabs from the folder field reach Quit only in the
            # layout's order; Enter anywhere else does not end the program.
            xdotool mousemove --window "$id" 200 21 click 1
            xdotool key Tab Tab Tab Tab Tab Tab Return ;;
        close)
            "$xclose" "$id" ;;
    esac
    if ! wait_for_exit "$pid" 10; then
        echo "FAIL $how: the program is still running"
        kill "$pid"
        failures=$((failures + 1))
        return
    fi
    wait "$pid"
    status=$?
    if [ "$status" -eq 0 ]; then
        echo "ok   $how: exit status 0"
    else
        echo "FAIL $how: exit status $status"
        failures=$((failures + 1))
    fi
}

check quit
check keyboard
check close
echo "$((3 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
