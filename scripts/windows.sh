#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64: Vorlund.exe and
# vorlund-total.exe (the folder total as a command), self-contained;
# Vorlund-<version>-win64.zip holding them, and the installer
# Vorlund-<version>-win64.msi. With --tests, the Windows unit and GUI tests
# too.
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
version=$(sed -n 's/^set(VORLUND_VERSION \(.*\))$/\1/p' "$root/CMakeLists.txt")
stage=$build/zip/Vorlund
rm -rf "$build/zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/Vorlund.exe" "$build/Vorlund.exe"
x86_64-w64-mingw32-strip -o "$stage/vorlund-total.exe" "$build/vorlund-total.exe"
cp "$root/LICENSE" "$stage/LICENSE.txt"
zip_file=$build/Vorlund-$version-win64.zip
rm -f "$zip_file"
(cd "$build/zip" && python3 -m zipfile -c "$zip_file" Vorlund)

# The installer, of the same files. Its version is the program's own, as
# the executable's version resource states it: the package's 080812 is
# beyond what an installer's version can hold.
msi_version=$(sed -n 's/^project(Vorlund VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
website=$(sed -n 's/^VORLUND_WEBSITE:STRING=//p' "$build/CMakeCache.txt")
msi_file=$build/Vorlund-$version-win64.msi
"$root/scripts/windows-installer.sh" "$stage" "$msi_version" "$website" "$msi_file"
echo "Built $build/Vorlund.exe, $zip_file and $msi_file"
