#!/usr/bin/env bash
# windows_dpi.sh SCALE COMMAND...: runs COMMAND with WINEPREFIX set to a
# copy of the test prefix ($WINEPREFIX) whose display is 96 * SCALE DPI, as
# Windows' display scale of SCALE * 100 % sets it; the copy is removed
# afterwards, so that the other tests keep 96 DPI.
set -eu
scale=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# The copy's Wine server ends before the copy goes.
end_server() {
    WINEPREFIX=$work/prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k \
        2>/dev/null || true
}
trap 'end_server; rm -rf "$work"' EXIT
# The test prefix's own Wine server and programs end first: the copy then
# holds the registry as it was last written, and no program of another
# prefix is left on the display to take its input.
"$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null || true
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix
"$here/../scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d $((96 * scale)) /f > /dev/null
"$@"
