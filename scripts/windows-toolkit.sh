#!/usr/bin/env bash
# Builds what the Windows program links against, once, into a cache outside
# the build folder: zlib comes from Debian's MinGW package; libpng,
# libjpeg-turbo and wxWidgets (the same release as the GTK build) are built
# static for 64-bit Windows from Debian's source packages.
#
# Usage: windows-toolkit.sh            prints the toolkit's prefix when done
# Environment: VORLUND_CACHE (default ~/.cache/vorlund), JOBS.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cache=${VORLUND_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlund}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
host=x86_64-w64-mingw32

# Every library is compiled with the POSIX-threads variant of the compiler,
# the one the program needs for std::thread; mixing variants mixes two
# builds of libstdc++.
export CC=$host-gcc-posix CXX=$host-g++-posix
export AR=$host-ar RANLIB=$host-ranlib RC=$host-windres WINDRES=$host-windres

"$here/setup.sh" g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev \
    dpkg-dev xz-utils >&2

# The release of wxWidgets the GTK build uses, so both platforms build
# against the same toolkit.
wx_version=$(dpkg-query -W -f='${Version}' libwxgtk3.2-dev)
# Raise the revision whenever what is built here changes: a new prefix is
# built then, and the old one is left alone.
revision=1
prefix=$cache/mingw64-wx-$wx_version-r$revision
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
work=$cache/work
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"

# apt, configured privately: the machine's own sources often list binary
# packages only. Source entries are derived at run time from the mirrors
# those files name, and kept with their own lists folder.
apt_dir=$cache/apt
write_source_entries() {
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" \
             "$apt_dir/cache/archives/partial"
    : > "$apt_dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
            >> "$apt_dir/sources.list"
    fi
    for list in /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" \
            >> "$apt_dir/sources.list"
    done
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$sources" \
            > "$apt_dir/sources.list.d/$(basename "$sources")"
    done
}
apt_private() {
    apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User=root "$@"
}
write_source_entries
apt_private update >&2

apt_cache_private() {
    apt-cache -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" "$@"
}

# Fetches and unpacks a source package: the version asked for, else the
# newest one a mirror actually serves (an index may name a version whose
# files a mirror no longer carries).
fetch_source() {  # package [version]
    local package=$1 versions version
    versions=$(apt_cache_private showsrc "$package" |
               sed -n 's/^Version: //p' | sort -u -r -V)
    [ -z "${2:-}" ] || versions="$2"
    for version in $versions; do
        if (cd "$work" && apt_private source "$package=$version" >&2); then
            return 0
        fi
        echo "No source of $package $version here; trying an older one." >&2
    done
    echo "Could not fetch the source of $package." >&2
    return 1
}

# The tree apt-get source unpacked for a package, e.g. libpng1.6-1.6.39.
source_tree() {
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

build_libpng() {
    fetch_source libpng1.6
    local tree
    tree=$(source_tree libpng1.6)
    (cd "$tree" &&
     ./configure --host=$host --prefix="$prefix" --disable-shared \
        CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib" >&2 &&
     make -j "$jobs" >&2 && make install >&2)
}

build_libjpeg() {
    fetch_source libjpeg-turbo
    local tree
    tree=$(source_tree libjpeg-turbo)
    # The SIMD parts need nasm; the program only registers the handler.
    cmake -S "$tree" -B "$work/jpeg-build" -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
        -DCMAKE_C_COMPILER=$CC -DCMAKE_RC_COMPILER=$RC \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >&2
    cmake --build "$work/jpeg-build" -j "$jobs" >&2
    cmake --install "$work/jpeg-build" >&2
}

build_wx() {
    fetch_source wxwidgets3.2 "$wx_version"
    local tree
    tree=$(source_tree wxwidgets3.2)
    mkdir -p "$work/wx-build"
    # Only the base and core libraries the program links; everything that
    # would pull in libraries Debian's source tree does not carry is off.
    (cd "$work/wx-build" &&
     "$tree/configure" --host=$host --build="$(gcc -dumpmachine)" \
        --prefix="$prefix" --with-msw --disable-shared \
        --enable-unicode --disable-debug_info \
        --with-zlib=sys --with-libpng=sys --with-libjpeg=sys \
        --without-libtiff --without-expat --without-liblzma \
        --without-regex --disable-svg --without-opengl \
        --disable-xrc --disable-html --disable-htmlhelp \
        --disable-webview --disable-mediactrl --disable-richtext \
        --disable-aui --disable-propgrid --disable-ribbon --disable-stc \
        --disable-webrequest --disable-sockets --disable-protocols \
        --disable-url --disable-fs_inet --disable-sound \
        --disable-xlocale \
        CPPFLAGS="-I$prefix/include -I/usr/$host/include" \
        LDFLAGS="-L$prefix/lib -L/usr/$host/lib" >&2 &&
     make -j "$jobs" >&2 && make install >&2)
}

build_libpng
build_libjpeg
build_wx
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
