#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64: Vorlund.exe and
# vorlund-total.exe (the folder total as a command), self-contained, and
# Vorlund-<version>-win64.zip holding them. With --tests, the Windows unit
# and GUI tests too.
#
# Usage: windows.sh BUILD_DIR [--tests]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
with_tests=${2:-}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

"$root/scripts/setup.sh" >&2 # cmake, and GoogleTest's sources
prefix=$("$root/scripts/windows-toolkit.sh")

cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVORLUND_WINDOWS_TOOLKIT="$prefix" \
    -DwxWidgets_CONFIG_EXECUTABLE="$prefix/bin/wx-config" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" \
    -DCMAKE_BUILD_TYPE=Release
if [ "$with_tests" = --tests ]; then
    cmake --build "$build" -j "$jobs"
else
    cmake --build "$build" -j "$jobs" --target vorlund vorlund-total
fi

# The zip: the program and its command-line total, stripped, with the
# licence.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION \(.*\))$/\1/p' "$root/CMakeLists.txt")
stage=$build/zip/Vorlund
rm -rf "$build/zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/Vorlund.exe" "$build/Vorlund.exe"
x86_64-w64-mingw32-strip -o "$stage/vorlund-total.exe" "$build/bench/vorlund-total.exe"
cp "$root/LICENSE" "$stage/LICENSE.txt"
zip_file=$build/Vorlund-$version-win64.zip
rm -f "$zip_file"
(cd "$build/zip" && python3 -m zipfile -c "$zip_file" Vorlund)
echo "Built $build/Vorlund.exe and $zip_file"
