#!/usr/bin/env bash
# End to end: the built program starts with a fixture folder in its picker
# (the documents folder of a temporary home), Start is pressed with real
# input, and a screenshot of the filled window is written. The test checks
# that rows were drawn in their size-class colours.
set -u
program=$1
xclose=$2
output=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

home=$work/home
docs=$home/Inventory
mkdir -p "$home/.config" "$docs/Projects/src" "$docs/Archive" "$docs/Empty folder"
echo 'XDG_DOCUMENTS_DIR="$HOME/Inventory"' > "$home/.config/user-dirs.dirs"
truncate -s 2G "$docs/Archive/backup.img"
truncate -s 300M "$docs/Projects/src/data.bin"
truncate -s 5G "$docs/disk image.iso"
truncate -s 150M "$docs/video.mkv"
truncate -s 20M "$docs/photos.zip"
truncate -s 3M "$docs/report.pdf"
truncate -s 200K "$docs/notes.odt"
truncate -s 700 "$docs/todo.txt"
touch "$docs/.hidden"

HOME=$home XCLOSE=$xclose "$(dirname "$0")/../scripts/screenshot.sh" "$program" "$output" start || exit 1

. "$(dirname "$0")/lib/x11.sh"
failures=0
check_colour() {
    local what=$1 rgb=$2
    if has_colour "$output" "$rgb" 520x300+0+80; then
        echo "ok   $what drawn in rgb($rgb)"
    else
        echo "FAIL $what: no pixel in rgb($rgb)"
        failures=$((failures + 1))
    fi
}
# Rows only: the legend shows the same colours, so look at the list's area.
check_colour "a folder of 1GB to 10GB" "160,0,0"
check_colour "a folder under 1GB" "65,131,106"
check_colour "a file over 1GB" "0,0,255"
check_colour "a file of 100MB to 1GB" "0,0,192"
check_colour "a file under 10KB" "138,138,138"
echo "$((5 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
