#!/usr/bin/env bash
# Builds the Windows installer (resources/vorlund.wxs) with wixl from
# Debian's msitools, from a folder holding Vorlund.exe, vorlund-total.exe
# and LICENSE.txt.
#
# Usage: windows-installer.sh FILES VERSION WEBSITE OUTPUT.msi
# VERSION is the installer's (four numbers, the first two at most 255, the
# third at most 65535): a package with a higher one replaces this one.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
files=$(cd "$1" && pwd)
version=$2
website=$3
output=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")

"$root/scripts/setup.sh" wixl msitools >&2

# wixl takes the sources' paths relative to the folder it runs in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$files/Vorlund.exe" "$files/vorlund-total.exe" "$files/LICENSE.txt" "$work/"
cp "$root/resources/folder.ico" "$work/vorlund.ico"
cp "$root/resources/vorlund.wxs" "$work/"
rm -f "$output"
(cd "$work" && wixl --arch x64 -D Version="$version" -D Website="$website" \
    -o "$output" vorlund.wxs)
