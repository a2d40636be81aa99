#!/usr/bin/env bash
# real_system_test.sh VORLUND_TOTAL GUI_TESTS: the machine's own folders,
# not trees made up for a test. For /etc and /usr/share, the reference is
# every entry that is not a folder at its own length, as find reports it
# (links not followed); vorlund-total must print exactly that, and the
# window's Start, hidden files included, must find the same total.
set -u
total=$1
gui=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh" # pass, fail, finish

for folder in /etc /usr/share; do
    [ -d "$folder" ] || continue
    reference=$(find "$folder" -mindepth 1 ! -type d -printf '%s\n' 2>/dev/null |
                awk '{s += $1} END {printf "%.0f", s}')
    ours=$("$total" "$folder" 2>/dev/null)
    status=$?
    # A non-root run cannot read all of /etc; find and the walk then both
    # count what they can.
    if [ "$ours" = "$reference" ] && [ "$status" -le 1 ]; then
        pass "vorlund-total $folder = $ours, the reference (status $status)"
    else
        fail "vorlund-total $folder = $ours (status $status), the reference $reference"
    fi
    if VORLUND_REAL_FOLDER=$folder VORLUND_REAL_BYTES=$reference \
       "$gui" --gtest_filter='InventoryTest.RealSystemFolderAgreesWithTheReference' \
       > /tmp/real-system-gui.$$ 2>&1; then
        pass "the window's Start on $folder agrees: $(grep -o 'summary: .*' /tmp/real-system-gui.$$)"
    else
        fail "the window's Start on $folder"
        sed 's/^/     /' /tmp/real-system-gui.$$ | tail -n 20
    fi
    rm -f /tmp/real-system-gui.$$
done
finish
