#!/usr/bin/env bash
# wayland_test.sh PROGRAM SLOW_PROGRAM GUI_TESTS WLKEYS SCREENSHOTS: the
# built program in a Wayland session with no X server: sway's headless
# backend, GTK's Wayland backend, real keys from a virtual keyboard with a
# standard keymap (WLKEYS). On a display of 640 x 450 logical pixels (1280
# x 900 at scale 2): a path typed and Enter to Start, Enter on a folder,
# BackSpace, Enter on a file and Return to close its box, and Escape during
# a long scan (SLOW_PROGRAM, every folder read slowed). Then what the window
# shows at every turn of its loop (GUI_TESTS' WholeLevel), and its fit
# (GUI_TESTS' ScreenFit) at 640 x 450 and 640 x 870, light and dark.
# Screenshots of each step in SCREENSHOTS. sway refuses to run as root:
# as root it runs as the user nobody. Says Skipped only where no
# compositor can start.
set -u
program=$1 slow_program=$2 gui_tests=$3 wlkeys=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh" # the counting checks, waits and colour tests
VORLUND_TITLE="Vorlund - File Inventory and Disk Usage Analyzer"
command -v sway > /dev/null && command -v grim > /dev/null ||
    { echo "Skipped: sway and grim are not installed"; exit 0; }
work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$shots"
rm -f "$shots"/*.png
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# No X server to fall back on: GTK must speak Wayland.
unset DISPLAY
export GDK_BACKEND=wayland NO_AT_BRIDGE=1

# The compositor, as an ordinary user; its socket in a folder of its own.
as_user=()
run=$work/run
mkdir -m 700 "$run"
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$run"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
cat > "$work/sway.conf" << 'EOF'
output HEADLESS-1 resolution 1280x900 scale 2
default_border none
default_floating_border normal
EOF
chmod 644 "$work/sway.conf"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
pids+=($!)
sway_socket() { ls "$run"/wayland-[0-9] 2> /dev/null | head -n 1; }
sway_ipc() { ls "$run"/sway-ipc.* 2> /dev/null | head -n 1; }
sway_ready() { [ -n "$(sway_socket)" ] && [ -n "$(sway_ipc)" ]; }
if ! wait_until 20 sway_ready; then
    echo "Skipped: sway could not start:"
    tail -n 5 "$work/sway.log"
    exit 0
fi
export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=$(basename "$(sway_socket)") SWAYSOCK=$(sway_ipc)

# windows: the titles of the windows on screen, a line each, the focused
# one marked with a star.
windows() {
    swaymsg -r -t get_tree 2> /dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        print(("*" if node.get("focused") else " ") + (node.get("name") or ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
has_window() { windows | grep -qx ".$1"; }
focused() { windows | grep -qx "\*$1"; }

# Screenshots: the whole output, which the window fills.
screen=$work/now.png
screen_shot() { grim "$1" 2> /dev/null; }
step=0
shot() {
    step=$((step + 1))
    screen_shot "$shots/$(printf '%02d' "$step")-$1.png"
}
# The list's part of the screen (at 640 x 450: left of the side panel,
# below the picker, above the summary line).
list_has() {
    screen_shot "$screen" && has_colour "$screen" "$1" 600x500+20+180
}
list_lacks() { ! list_has "$1"; }
painted() {
    screen_shot "$screen" &&
        [ "$(convert "$screen" -format '%k' info: 2> /dev/null || echo 0)" -gt 16 ]
}

# The keyboard, for the whole session: a command a line, "done" back.
keys() {
    local reply
    echo "$*" >&"${KEYS[1]}"
    read -r -t 20 reply <&"${KEYS[0]}" && [ "$reply" = done ]
}
start_keys() {
    coproc KEYS { exec "$wlkeys" 2>&1; }
    pids+=($KEYS_PID)
    local reply
    read -r -t 20 reply <&"${KEYS[0]}" && [ "$reply" = ready ]
}

home=$work/home tree=$work/tree deep=$work/deep
mkdir -p "$home/.config" "$home/Documents" "$tree/A/inner" "$tree/B/inner"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$home/.config/user-dirs.dirs"
truncate -s 2G "$tree/A/inner/a.img"
truncate -s 3G "$tree/B/inner/b.img"
truncate -s 5G "$tree/disk.iso"
truncate -s 700 "$tree/notes.txt"
# A quick folder, then a chain of folders that takes seconds to walk.
mkdir -p "$deep/Q" "$deep/D/$(seq -s / 1 20)"
truncate -s 2G "$deep/Q/part.img"
truncate -s 5G "$deep/disk.iso"
chmod -R a+rX "$work"

GO_BACK=128,0,0 FOLDER_1_10GB=160,0,0 FILE_OVER_1GB=0,0,255
at_top() { list_has "$FILE_OVER_1GB" && list_lacks "$GO_BACK"; }
in_subfolder() { list_lacks "$FILE_OVER_1GB" && list_has "$FOLDER_1_10GB" && list_has "$GO_BACK"; }
list_empty() { list_lacks "$FOLDER_1_10GB" && list_lacks "$FILE_OVER_1GB"; }

launch() { # launch PROGRAM: started, its window focused and drawn
    HOME=$home "$1" > "$work/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    wait_until 20 focused "$VORLUND_TITLE" && wait_until 20 painted
}

# 1. The program starts as a Wayland client, with no X server.
if launch "$program"; then pass "the window appears on the Wayland compositor"; else
    fail "the window appears on the Wayland compositor"; cat "$work/program.log"; finish; fi
shot started
start_keys || { fail "the virtual keyboard is taken"; finish; }

# 2. A path typed into the field and Enter: Start.
keys key ctrl+a && keys type "$tree" && keys key Return
expect "typed path and Enter list the folder" 20 start at_top
list_has "$FOLDER_1_10GB" && pass "the subfolders are listed" || fail "the subfolders are listed"

# 3. Enter on the first row (a folder), then BackSpace.
keys key Return
expect "Enter opens a folder" 20 drilled in_subfolder
keys key BackSpace
expect "BackSpace goes back" 20 back at_top

# 4. Enter on a file opens its box; Return closes it.
keys key End && keys key Return
expect "Enter on a file opens File Details, focused" 20 details focused "File Details"
keys key Return
expect "Return closes File Details" 20 details-closed \
    bash -c "! swaymsg -t get_tree 2> /dev/null | grep -q '\"File Details\"'"
wait_until 10 focused "$VORLUND_TITLE" && pass "the window has the focus again" ||
    fail "the window has the focus again"
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null

# 5. Escape during a long scan: every folder read takes 300 ms, the chain
# below D some 6 s. Escape once Q's row is there: the list is emptied at
# once, and the rest of the scan never comes.
export VORLUND_TEST_FOLDER_DELAY_MS=300
launch "$slow_program" || fail "the slowed program's window"
keys key ctrl+a && keys type "$deep" && keys key Return
expect "a long scan shows its first row" 20 scanning list_has "$FOLDER_1_10GB"
keys key Escape
expect "Escape empties the list at once" 3 escaped list_empty
sleep 7
list_lacks "$FILE_OVER_1GB" && pass "the stopped scan adds nothing later" ||
    fail "the stopped scan adds nothing later"
shot after-escape
kill -0 "$pid" 2> /dev/null && pass "the program still runs" || fail "the program still runs"
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
unset VORLUND_TEST_FOLDER_DELAY_MS

# 6. The window at every turn of its loop through a first visit, going
# back and a second visit (a share that answers late, a folder of many
# files): one level whole, the field and the line naming it; File Details
# on a share that stopped answering opens and closes at once.
# Bounded: where it does not end, where each of its threads stands is
# printed before it is ended.
"$gui_tests" --gtest_filter='WholeLevel*' > "$work/whole.log" 2>&1 &
gui_pid=$!
if wait_until 150 bash -c "! kill -0 $gui_pid 2> /dev/null" && wait "$gui_pid"; then
    pass "every turn shows one level whole, under Wayland too"
else
    fail "every turn shows one level whole, under Wayland too"
    if kill -0 "$gui_pid" 2> /dev/null; then
        gdb -p "$gui_pid" -batch -ex 'thread apply all bt 20' 2>&1 | grep '^#\|^Thread' | head -n 80
        kill -9 "$gui_pid"
    fi
    grep -v '^\[ *OK \]' "$work/whole.log" | tail -n 20
fi

# 7. The window's fit, from its controls' rectangles, on small displays.
for screen in 1280x900x2 1280x900x2-dark 640x870x1 640x870x1-dark; do
    size=${screen%%-*}
    swaymsg output HEADLESS-1 resolution "${size%x*}" scale "${size##*x}" > /dev/null
    theme=()
    [ "${screen#*-}" = dark ] && theme=(GTK_THEME=Adwaita:dark)
    logical=$(( ${size%%x*} / ${size##*x} ))x$(( $(echo "$size" | cut -dx -f2) / ${size##*x} ))
    if env "${theme[@]}" VORLUND_SCREENSHOT="$shots/fit-$logical${screen#$size}.png" \
        "$gui_tests" --gtest_filter=ScreenFit* > "$work/fit.log" 2>&1; then
        pass "the window fits $logical logical pixels${screen#$size}"
    else
        fail "the window fits $logical logical pixels${screen#$size}"
        grep -v '^\[' "$work/fit.log" | head -n 20
    fi
done
finish
