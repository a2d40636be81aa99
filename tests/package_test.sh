#!/usr/bin/env bash
# package_test.sh BUILD_DIR XCLOSE: builds the .deb as `make package` does,
# into a temporary folder, and checks what a Debian or Ubuntu user gets:
# valid desktop entry and AppStream metainfo, exactly the files listed,
# manual pages and a changelog, nothing lintian warns of, dependencies
# worked out from the program, a program that starts and closes with
# status 0.
set -u
build=$1
xclose=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
check() { # check WHAT COMMAND...
    local what=$1; shift
    if "$@" > "$work/out" 2>&1; then
        echo "ok   $what"
        passes=$((passes + 1))
    else
        echo "FAIL $what"; sed 's/^/     /' "$work/out"
        failures=$((failures + 1))
    fi
}

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "0 passed, 1 failed"; exit 1; }
deb=$(ls "$work"/pkg/vorlund_1.0.080812_*.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"

expected="./usr/bin/vorlund
./usr/bin/vorlund-total
./usr/share/applications/example.talmor.Vorlund.desktop
./usr/share/doc/vorlund/changelog.gz
./usr/share/doc/vorlund/copyright
./usr/share/icons/hicolor/scalable/apps/vorlund.svg
./usr/share/man/man1/vorlund-total.1.gz
./usr/share/man/man1/vorlund.1.gz
./usr/share/metainfo/example.talmor.Vorlund.metainfo.xml"
files=$(cd "$root" && find . -type f | LC_ALL=C sort)
check "the package holds exactly the listed files" test "$files" = "$expected"
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/example.talmor.Vorlund.desktop"
check "the packaged vorlund-total totals a folder" \
    bash -c "[ \"\$('$root/usr/bin/vorlund-total' '$root/usr/share/doc')\" = \"\$(find '$root/usr/share/doc' -type f -printf '%s\n' | awk '{ s += \$1 } END { print s }')\" ]"
check "appstreamcli validate" appstreamcli validate --no-net \
    "$root/usr/share/metainfo/example.talmor.Vorlund.metainfo.xml"
check "version 1.0.080812" test "$(dpkg-deb -f "$deb" Version)" = 1.0.080812
# Debian's own checker: no error, no warning (its notes may stay).
check "lintian: no errors or warnings" lintian --fail-on error,warning "$deb"
# vorlund-total's manual page says what its --help says: every option.
zcat "$root/usr/share/man/man1/vorlund-total.1.gz" | sed 's/\\-/-/g' > "$work/page"
check "vorlund-total's manual page names every option of its --help" bash -c "
    '$root/usr/bin/vorlund-total' --help | grep -o '^  --[a-z]*' | while read -r option; do
        grep -q -- \"^.B \$option\" '$work/page' || { echo \"missing: \$option\"; exit 1; }
    done"
# dpkg-shlibdeps names the toolkit's and the C++ runtime's packages.
depends=$(dpkg-deb -f "$deb" Depends)
check "dependencies from the program: $depends" \
    bash -c "grep -q 'libwxgtk3.2' <<<'$depends' && grep -q 'libstdc++6' <<<'$depends'"

"$root/usr/bin/vorlund" > "$work/program.log" 2>&1 &
pid=$!
if id=$(wait_for_window "$pid" "$VORLUND_TITLE"); then
    "$xclose" "$id"
    if wait_for_exit "$pid" 10; then
        wait "$pid"; status=$?
        check "the unpacked program exits with status 0" test "$status" -eq 0
    else
        kill "$pid"; check "the unpacked program ends when closed" false
    fi
else
    kill "$pid" 2>/dev/null
    cat "$work/program.log"
    check "the unpacked program shows its window" false
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
