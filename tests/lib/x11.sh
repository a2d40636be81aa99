# Helpers for the end-to-end scripts: waiting on conditions of the X
# display, never for a fixed time. Source it; every wait gives up after a
# bound and then answers false.

VORLUND_TITLE="Vorlund - File Inventory and Disk Usage Analyzer"

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# for SECONDS however long COMMAND itself takes (a screenshot of a window
# that went away takes seconds).
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# window_of PID TITLE: the id of the process's visible window so titled.
window_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1
}

has_window() { [ -n "$(window_of "$1" "$2")" ]; }

# window_shot ID ARGS...: import's picture of the window, bounded in time:
# import can wait without end on a window that goes away or is being
# remapped meanwhile.
window_shot() {
    local id=$1
    shift
    timeout 10 import -window "$id" "$@"
}

# window_painted ID: the window's pixels are more than a blank area.
window_painted() {
    local colours
    colours=$(window_shot "$1" -format '%k' info: 2>/dev/null) || return 1
    [ "${colours:-0}" -gt 16 ]
}

# wait_for_window PID TITLE: prints the window's id once it is mapped and
# drawn, so that input sent to it is not lost.
wait_for_window() {
    local id
    wait_until 20 has_window "$1" "$2" || return 1
    id=$(window_of "$1" "$2")
    wait_until 20 window_painted "$id" || return 1
    echo "$id"
}

# wait_for_exit PID SECONDS: the process has ended.
wait_for_exit() {
    wait_until "$2" bash -c "! kill -0 $1 2>/dev/null"
}

# colour_share IMAGE RGB [GEOMETRY]: the share of pixels of exactly that
# colour, in a part of the image if GEOMETRY (WxH+X+Y) is given.
colour_share() {
    local image=$1 rgb=$2 crop=()
    [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
    convert "$image" "${crop[@]}" -fill black +opaque "rgb($rgb)" \
        -fill white -opaque "rgb($rgb)" -format '%[fx:mean]' info:
}

# has_colour IMAGE RGB [GEOMETRY]: some pixel has exactly that colour
# (glyph cores are opaque, so text drawn in it shows).
has_colour() {
    awk -v s="$(colour_share "$@")" 'BEGIN {exit !(s > 0)}'
}

# has_focus ID: the window has the keyboard focus (a window manager gives it
# to a new window a moment after mapping it).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# close_window ID: Alt+F4 to the active window, which openbox takes as its
# close button: the window is asked to close as a person closes it. Wine's
# windows and GTK's alike take the key this way once theirs is active.
close_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool key alt+F4
}

# Steps kept as screenshots, for scripts that set `id` (the window), `shots`
# (where they go) and `work` (a scratch folder): shot NAME keeps the window
# as it is now as NN-NAME.png; list_has RGB, list_lacks RGB: whether the
# list's area of the window shows text of that colour; expect WHAT SECONDS
# NAME CONDITION...: waits for the condition, counts it, keeps a shot.
step=0
shot() {
    step=$((step + 1))
    window_shot "$id" "$shots/$(printf '%02d' "$step")-$1.png"
}
list_has() {
    local file=$work/now.png
    window_shot "$id" "$file" 2>/dev/null && has_colour "$file" "$1" 520x300+0+80
}
list_lacks() { ! list_has "$1"; }
expect() {
    local what=$1 seconds=$2 name=$3
    shift 3
    if wait_until "$seconds" "$@"; then pass "$what"; else fail "$what"; fi
    shot "$name"
}

# Counting checks: pass WHAT, fail WHAT, and finish, which prints the count
# and exits with the scripts' status: a script that checked nothing fails.
passes=0 failures=0
pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
finish() {
    echo "$passes passed, $failures failed"
    [ "$passes" -gt 0 ] || echo "FAIL no check was made"
    [ "$failures" -eq 0 ] && [ "$passes" -gt 0 ]
    exit
}

# start_openbox LOG: the window manager, in the background (its pid is
# added to the array pids); answers whether it took the display.
start_openbox() {
    # A window manager that was killed leaves its mark on the root window;
    # only the new one's mark says that it has taken the display.
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
    openbox --sm-disable > "$1" 2>&1 &
    pids+=($!)
    wait_until 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}
