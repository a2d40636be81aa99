#!/usr/bin/env bash
# orca_test.sh PROGRAM SPEECH_FILE: what the screen reader Orca itself says
# of the built program, read from its debug log (run it under
# dbus-run-session; speech-dispatcher speaks to a null sound device). With
# the keyboard alone under openbox: the path typed and Enter (Start), Enter
# on a folder, BackSpace. After Start and each move the reader says the
# folder now shown with its number of items and its total, then the
# current row, and nothing twice; the ".." row says where it leads. What
# Orca said at each step is kept in SPEECH_FILE. Skipped, saying why, where
# Orca is not installed or cannot start.
set -u
program=$1
speech_file=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
mkdir -p "$(dirname "$speech_file")"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; pkill -f "speech-dispatcher.*$work" 2>/dev/null; rm -rf "$work"' EXIT
unset NO_AT_BRIDGE # the display helper silences the bridge for other tests
command -v orca > /dev/null || { echo "Skipped: Orca is not installed"; exit 0; }

# A home of the test's own: Orca's and speech-dispatcher's settings, the
# documents folder, and ALSA's default device, which takes the sound and
# plays none.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/.config/speech-dispatcher" "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$HOME/.config/user-dirs.dirs"
sed 's/^# *AudioOutputMethod .*/AudioOutputMethod "alsa"/' /etc/speech-dispatcher/speechd.conf \
    > "$HOME/.config/speech-dispatcher/speechd.conf"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"

docs=$work/docs
mkdir -p "$docs/Music/a" "$docs/Photos"
truncate -s 5000000 "$docs/Music/a/song.mp3"
truncate -s 2000 "$docs/Music/list.txt"
truncate -s 20000000 "$docs/Photos/p.img"
truncate -s 3000 "$docs/notes.pdf"

/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/bus.log" 2>&1 &
pids+=($!)
start_openbox "$work/openbox.log" || { fail "openbox did not start"; finish; }
orca --debug-file="$work/orca.log" > "$work/orca.out" 2>&1 &
orca_pid=$!
pids+=($orca_pid)
spoken() { grep -a -q "SPEECH OUTPUT: 'Screen reader on.'" "$work/orca.log" 2>/dev/null; }
if ! wait_until 30 spoken; then
    echo "Skipped: Orca did not start ($(tail -n 3 "$work/orca.out" | tr '\n' ' '))"
    exit 0
fi

"$program" > "$work/program.log" 2>&1 &
pid=$!
pids+=($pid)
id=$(wait_for_window "$pid" "$VORLUND_TITLE") || { fail "the window did not appear"; finish; }
wait_until 10 has_focus "$id" || xdotool windowactivate --sync "$id"
sleep 1 # Orca says the window and the field
# said_lines: how many phrases Orca has said so far.
said_lines() { grep -a -c 'SPEECH OUTPUT:' "$work/orca.log" 2>/dev/null; }
# quiet: Orca has said nothing new for a second (on a loaded machine it
# echoes the typed characters late, into the first step).
quiet() {
    local before
    before=$(said_lines)
    sleep 1
    [ "$(said_lines)" = "$before" ]
}
# The steps, each marked by the time of its key in Orca's clock.
now() { date +%H:%M:%S.%6N; }
marks=()
# step KEY...: presses the keys, then gives Orca time to say everything:
# at least 2.5 s, the last of them silent.
step() {
    marks+=("$(now)")
    xdotool key --clearmodifiers "$@"
    sleep 1.5
    wait_until 30 quiet
}
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$docs"
wait_until 30 quiet
step Return    # Start: docs, Photos first
step Down      # Music
step Return    # into Music: ".." current
step BackSpace # back to docs: Music current
marks+=("$(now)")
kill "$orca_pid"
wait_until 10 bash -c "! kill -0 $orca_pid 2>/dev/null"

# What Orca said between two marks, a line a phrase; the keys it echoes
# (each said with a space after it: "return ", "left shift ") left out.
said() {
    grep -a 'SPEECH OUTPUT:' "$work/orca.log" | awk -v from="$1" -v to="$2" '$1 >= from && $1 < to' |
        sed -E "s/^[^']*'(.*)' ?[{].*$/\1/" | grep -v ' $'
}
: > "$speech_file"
names=("Start" "Down" "Enter on Music" "BackSpace")
for i in 0 1 2 3; do
    said "${marks[$i]}" "${marks[$((i + 1))]}" > "$work/step$i"
    { echo "== ${names[$i]}"; cat "$work/step$i"; } >> "$speech_file"
done

# expect_said STEP WHAT LINES...: the step's speech is exactly these lines;
# a line ending in "[, being counted again]" may have those words or not.
expect_said() {
    local step=$1 what=$2 expected
    shift 2
    expected=$(printf '%s\n' "$@")
    local said
    said=$(sed 's/, being counted again\./[, being counted again]./' "$work/step$step")
    if [ "$(cat "$work/step$step")" = "$expected" ] ||
       [ "$said" = "$expected" ] ||
       [ "$(sed 's/\[, being counted again\]//' <<< "$expected")" = "$(cat "$work/step$step")" ]; then
        pass "$what: $(tr '\n' '|' < "$work/step$step")"
    else
        fail "$what: Orca said '$(tr '\n' '|' < "$work/step$step")', not '$(tr '\n' '|' <<< "$expected")'"
    fi
}
# Enter in the field moves the keys to Stop while the field is disabled;
# the reader may say so before the Start is done.
sed -i '1{/^Stop push button\.$/d}' "$work/step0"
sed -i '1{/^Stop the count (Escape)\.$/d}' "$work/step0"
expect_said 0 "Start says the folder, its items and total, then the first row" \
    "docs, 3 items, 23.85 MB total." "table with 3 rows 2 columns" \
    "Photos, 19.07 MB." "folder, Folder < 1GB."
expect_said 1 "Down says the next row" "Music, 4.77 MB." "folder, Folder < 1GB."
# Music was walked by the Start: its rows show at once, with the figures
# that walk found, while it is counted again (which may have ended by the
# time the reader asks the table's name).
expect_said 2 "Enter says the folder opened, then the \"..\" row and where it leads" \
    "Music, 2 items, 4.77 MB total[, being counted again]." "table with 3 rows 2 columns" \
    ".., go back." "back to docs."
expect_said 3 "BackSpace says the folder returned to, then the folder left" \
    "docs, 3 items, 23.85 MB total." "table with 3 rows 2 columns" \
    "Music, 4.77 MB." "folder, Folder < 1GB."
finish
