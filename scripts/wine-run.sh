#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator of the Windows tests.
# WINEPREFIX is the caller's (scripts/test-windows.sh sets a fresh one in
# the build folder).
set -eu
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the programs need neither, and a fresh prefix would
# otherwise ask to download them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
for wine in wine64 wine /usr/lib/wine/wine64; do
    if command -v "$wine" > /dev/null 2>&1; then
        exec "$wine" "$@"
    fi
done
echo "wine-run.sh: Wine is not installed" >&2
exit 127
