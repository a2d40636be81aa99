#!/usr/bin/env bash
# Runs the Windows tests of a cross-built tree (scripts/windows.sh --tests)
# under Wine, on a virtual X server when no display is set, with a fresh
# Wine prefix in the build folder.
#
# Usage: test-windows.sh BUILD_DIR
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)

"$root/scripts/setup.sh" wine wine64 python3-pefile msitools

# ctest runs the test programs through scripts/wine-run.sh, the emulator
# scripts/windows.sh configured.
export WINEPREFIX=$build/wineprefix
rm -rf "$WINEPREFIX"

cd "$build"
"$root/scripts/with-display.sh" bash -c '
    # The prefix is made once, before the tests, so that no test pays for it.
    "$0/scripts/wine-run.sh" wineboot --init || exit 1
    # Wine marks files whose names start with a dot hidden, as Unix shows
    # them; Windows does not, and neither does Wine with this setting.
    "$0/scripts/wine-run.sh" reg add "HKCU\\Software\\Wine" /v ShowDotFiles /d Y /f \
        > /dev/null || exit 1
    ctest --output-on-failure && status=0 || status=$?
    # Wine'"'"'s server outlives its last program for a while; end it with the
    # display.
    server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
    "$server" -k 2>/dev/null || true
    exit $status' "$root"
