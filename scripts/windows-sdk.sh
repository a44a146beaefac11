#!/usr/bin/env bash
# `make windows-sdk`: builds the libraries the Windows build of Quendal links against (zlib,
# libzip, qtbase) from Debian's own source packages with MinGW-w64, once per machine, into a
# cache outside the tree:
#
#   ${QUENDAL_WINDOWS_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/windows-sdk}/
#       zlib-<version>/  libzip-<version>/  qtbase-<version>/   one prefix per library
#       sdk.env  sdk.cmake                                    where a consumer finds them
#       work/                                                 sources and build trees
#
# A prefix holding a stamp file is complete and is never built again; remove the prefix to
# rebuild that library alone. Environment: QUENDAL_WINDOWS_SDK (the cache folder),
# QUENDAL_SDK_JOBS (parallel compile jobs, default 2), QUENDAL_SDK_KEEP_WORK=1 (keep the
# sources and build trees of the libraries once installed).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SDK=${QUENDAL_WINDOWS_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/windows-sdk}
WORK=$SDK/work
JOBS=${QUENDAL_SDK_JOBS:-2}
TOOLCHAIN=$root/cmake/mingw-w64-x86_64.cmake
TRIPLET=x86_64-w64-mingw32
STAMP=.quendal-sdk-stamp
# Compile jobs yield to everything else on the machine.
NICE=(nice -n 19)

export DEBIAN_FRONTEND=noninteractive
# Nothing from the host's pkg-config search path may leak into a Windows build.
# (The toolchain file points pkg-config at the SDK prefixes instead.)
unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR

script_start=$(date +%s)
SCRIPT_NAME=windows-sdk
# shellcheck source=debian-source.sh
. "$root/scripts/debian-source.sh"
trap on_exit EXIT

# --- Debian packages -------------------------------------------------------------------

install_packages() {
    begin_step "Debian packages: MinGW-w64, Wine, NSIS, CMake, host Qt"
    "$root/scripts/ensure-deps.sh" \
        gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
        wine wine64 nsis dpkg-dev ninja-build cmake make perl pkg-config qt6-base-dev qt6-base-dev-tools \
        ca-certificates
    local tool
    for tool in "$TRIPLET-gcc-posix" "$TRIPLET-g++-posix" "$TRIPLET-windres" apt-get dpkg-source cmake ninja; do
        command -v "$tool" >/dev/null || die "$tool is missing even after installing packages"
    done
    end_step
}


# Which Debian source version of each library to build, and the prefix it goes to.
resolve_sources() {
    begin_step "Debian source versions"
    ensure_deb_src
    ZLIB_DEB=$(source_version zlib)
    LIBZIP_DEB=$(source_version libzip)
    QTBASE_DEB=$(source_version qt6-base)
    # The target Qt must match the host Qt whose tools (moc, rcc, uic) it borrows.
    local host_qt
    host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
    if [ -n "$host_qt" ] && apt-cache showsrc --only-source qt6-base | grep -qx "Version: $host_qt"; then
        QTBASE_DEB=$host_qt
    fi
    [ -n "$ZLIB_DEB" ] && [ -n "$LIBZIP_DEB" ] && [ -n "$QTBASE_DEB" ] ||
        die "apt knows no source for zlib ($ZLIB_DEB), libzip ($LIBZIP_DEB) or qt6-base ($QTBASE_DEB)"
    ZLIB_PREFIX=$SDK/zlib-$(upstream_version "$ZLIB_DEB")
    LIBZIP_PREFIX=$SDK/libzip-$(upstream_version "$LIBZIP_DEB")
    QTBASE_PREFIX=$SDK/qtbase-$(upstream_version "$QTBASE_DEB")
    log "zlib $ZLIB_DEB -> $ZLIB_PREFIX"
    log "libzip $LIBZIP_DEB -> $LIBZIP_PREFIX"
    log "qt6-base $QTBASE_DEB -> $QTBASE_PREFIX"
    end_step
}

# built <prefix>: the library is installed there completely.
built() { [ -f "$1/$STAMP" ]; }

# finish <prefix> <Debian version> <work folder>: marks the prefix complete.
finish() {
    local prefix=$1 version=$2 dir=$3
    {
        echo "debian-source-version=$version"
        echo "triplet=$TRIPLET"
        echo "built=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
        echo "build-seconds=$(($(date +%s) - step_start))"
    } >"$prefix/$STAMP"
    if [ "${QUENDAL_SDK_KEEP_WORK:-0}" != 1 ]; then rm -rf "$dir"; fi
}

# --- zlib ----------------------------------------------------------------------------------

build_zlib() {
    local dir=$WORK/zlib prefix=$ZLIB_PREFIX
    if built "$prefix"; then log "zlib: already built in $prefix"; return 0; fi
    begin_step "zlib $ZLIB_DEB: static library"
    rm -rf "$prefix"
    fetch_source zlib "$ZLIB_DEB" "$dir"
    # Debian's repacked source has no win32/ folder (its Makefile.gcc, the DLL's resource file):
    # zlib's configure builds the static library for MinGW all the same, and that is all
    # libzip wants. It installs libz.a, zlib.h, zconf.h and zlib.pc.
    (cd "$dir/src" &&
        CHOST=$TRIPLET CC="$TRIPLET-gcc-posix" CFLAGS="-O2" ./configure --static --prefix="$prefix" &&
        "${NICE[@]}" make -j "$JOBS" libz.a &&
        make install)
    [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/pkgconfig/zlib.pc" ] || die "zlib did not install libz.a and zlib.pc"
    finish "$prefix" "$ZLIB_DEB" "$dir"
    end_step
}

# --- libzip --------------------------------------------------------------------------------

build_libzip() {
    local dir=$WORK/libzip prefix=$LIBZIP_PREFIX
    if built "$prefix"; then log "libzip: already built in $prefix"; return 0; fi
    built "$ZLIB_PREFIX" || die "libzip needs zlib in $ZLIB_PREFIX"
    begin_step "libzip $LIBZIP_DEB: static library against zlib"
    rm -rf "$prefix"
    fetch_source libzip "$LIBZIP_DEB" "$dir"
    rm -rf "$dir/build"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$ZLIB_PREFIX" \
        --no-warn-unused-cli \
        -DBUILD_SHARED_LIBS=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    "${NICE[@]}" cmake --build "$dir/build" -j "$JOBS"
    cmake --install "$dir/build"
    fix_libzip_package "$prefix"
    finish "$prefix" "$LIBZIP_DEB" "$dir"
    end_step
}

# A static libzip needs zlib and the Windows libraries it calls after it on every link line,
# and its installed CMake package names ZLIB::ZLIB without looking for it (libzip 1.7.3).
# Make both the pkg-config file (which CMake's pkg_check_modules reads without --static) and
# the CMake package say so. zipconf.h defines ZIP_STATIC already.
fix_libzip_package() {
    local prefix=$1
    local pc=$prefix/lib/pkgconfig/libzip.pc config=$prefix/lib/cmake/libzip/libzip-config.cmake
    [ -f "$pc" ] && [ -f "$config" ] || die "libzip installed no $pc or $config"
    local private
    private=$(sed -n 's/^Libs\.private:[[:space:]]*//p' "$pc" | tr -s ' \t' '\n' | grep -v -x -e '-lz' -e '' | xargs || true)
    sed -i -e '/^Libs\.private:/d' -e '/^Requires\(\.private\)\?:/d' -e "s|^\(Libs:.*-lzip\)\$|\1 $private|" "$pc"
    printf 'Requires: zlib\n' >>"$pc"
    grep -q 'quendal-windows-sdk' "$config" || cat >>"$config" <<EOF

# quendal-windows-sdk: this libzip is static, so its users link zlib too: the one the caller's
# prefixes hold, else the one it was built against.
if(NOT TARGET ZLIB::ZLIB)
    include(CMakeFindDependencyMacro)
    set(_libzip_saved_prefix_path "\${CMAKE_PREFIX_PATH}")
    set(_libzip_saved_root_path "\${CMAKE_FIND_ROOT_PATH}")
    list(APPEND CMAKE_PREFIX_PATH "$ZLIB_PREFIX")
    list(APPEND CMAKE_FIND_ROOT_PATH "$ZLIB_PREFIX")
    find_dependency(ZLIB)
    set(CMAKE_PREFIX_PATH "\${_libzip_saved_prefix_path}")
    set(CMAKE_FIND_ROOT_PATH "\${_libzip_saved_root_path}")
endif()
EOF
}

# --- qtbase --------------------------------------------------------------------------------

# Core, Gui, Widgets and Test with the windows and offscreen platforms and the windowsvista
# style (Concurrent and Xml come along, being small); Network, Sql, PrintSupport, OpenGL and
# D-Bus are left out.
QTBASE_CONFIGURE=(
    -release -shared
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
    -no-feature-network -no-feature-sql -no-feature-printsupport
    # Debian's repacked source has no Wintab header.
    -no-feature-tabletevent
    # Direct2D stays on even though nothing here uses its platform plugin: in Qt 6.4 turning it
    # off drops the DirectWrite font database from QtGui while the windows plugin still calls it.
)

build_qtbase() {
    local dir=$WORK/qtbase prefix=$QTBASE_PREFIX
    if built "$prefix"; then log "qtbase: already built in $prefix"; return 0; fi
    begin_step "qtbase $QTBASE_DEB: Core, Gui, Widgets, Test (about 40 minutes on two processors)"
    rm -rf "$prefix"
    fetch_source qt6-base "$QTBASE_DEB" "$dir"
    local args=(
        -prefix "$prefix"
        "${QTBASE_CONFIGURE[@]}"
        -qt-host-path /usr
        --
        -G Ninja
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    )
    build_qtbase_in "$dir" "${args[@]}"
    finish "$prefix" "$QTBASE_DEB" "$dir"
    end_step
}

# --- Where a consumer finds the SDK ----------------------------------------------------------

# The MinGW runtime DLLs every C++ program built with the posix compilers needs next to it.
runtime_dlls() {
    local dll path
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        path=$("$TRIPLET-g++-posix" -print-file-name="$dll")
        [ -f "$path" ] || die "the MinGW runtime $dll is missing"
        realpath "$path"
    done
}

write_sdk_files() {
    begin_step "SDK description: $SDK/sdk.env, $SDK/sdk.cmake"
    local prefixes=() p
    for p in "$QTBASE_PREFIX" "$LIBZIP_PREFIX" "$ZLIB_PREFIX"; do
        built "$p" && prefixes+=("$p")
    done
    local dlls cmake_list colon_list pc_path dll_dirs wine_path
    dlls=$(runtime_dlls | tr '\n' ' ' | xargs)
    cmake_list=$(IFS=';'; printf '%s' "${prefixes[*]}")
    colon_list=$(IFS=':'; printf '%s' "${prefixes[*]}")
    pc_path=$(for p in "${prefixes[@]}"; do printf '%s/lib/pkgconfig:' "$p"; done)
    pc_path=${pc_path%:}
    # Folders of DLLs a Windows build loads: the SDK's own, then the MinGW runtime's.
    dll_dirs=$({
        for p in "${prefixes[@]}"; do [ -d "$p/bin" ] && printf '%s\n' "$p/bin"; done
        for p in $dlls; do dirname "$p"; done
    } | awk '!seen[$0]++' | paste -sd ';')
    # Wine takes DOS paths; its Z: drive is the Linux root.
    wine_path=$(printf '%s' "$dll_dirs" | sed -e 's|^/|Z:/|' -e 's|;/|;Z:/|g' | tr '/' '\\')
    cat >"$SDK/sdk.env" <<EOF
# Written by Quendal's scripts/windows-sdk.sh. Source it before a Windows build:
#   . $SDK/sdk.env
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=\$QUENDAL_WINDOWS_TOOLCHAIN \\
#       -DCMAKE_PREFIX_PATH="\$QUENDAL_WINDOWS_CMAKE_PREFIX_PATH" -DQT_HOST_PATH=\$QUENDAL_WINDOWS_QT_HOST_PATH
# and to run a build under Wine: WINEPATH="\$QUENDAL_WINDOWS_WINEPATH" wine program.exe
# (Wine hands no QT_* variable to Windows programs: write WINEQT_QPA_PLATFORM=offscreen for
# QT_QPA_PLATFORM=offscreen. Without an X display only the offscreen platform works.)
QUENDAL_WINDOWS_SDK='$SDK'
QUENDAL_WINDOWS_TRIPLET='$TRIPLET'
QUENDAL_WINDOWS_TOOLCHAIN='$TOOLCHAIN'
QUENDAL_WINDOWS_QT_PREFIX='$QTBASE_PREFIX'
QUENDAL_WINDOWS_LIBZIP_PREFIX='$LIBZIP_PREFIX'
QUENDAL_WINDOWS_ZLIB_PREFIX='$ZLIB_PREFIX'
QUENDAL_WINDOWS_QT_HOST_PATH='/usr'
QUENDAL_WINDOWS_CMAKE_PREFIX_PATH='$cmake_list'
QUENDAL_WINDOWS_SDK_PREFIXES='$colon_list'
QUENDAL_WINDOWS_PKG_CONFIG_LIBDIR='$pc_path'
QUENDAL_WINDOWS_RUNTIME_DLLS='$dlls'
QUENDAL_WINDOWS_DLL_DIRS='$dll_dirs'
QUENDAL_WINDOWS_WINEPATH='$wine_path'
export QUENDAL_WINDOWS_SDK QUENDAL_WINDOWS_TRIPLET QUENDAL_WINDOWS_TOOLCHAIN QUENDAL_WINDOWS_QT_PREFIX \\
    QUENDAL_WINDOWS_LIBZIP_PREFIX QUENDAL_WINDOWS_ZLIB_PREFIX QUENDAL_WINDOWS_QT_HOST_PATH \\
    QUENDAL_WINDOWS_CMAKE_PREFIX_PATH QUENDAL_WINDOWS_SDK_PREFIXES QUENDAL_WINDOWS_PKG_CONFIG_LIBDIR \\
    QUENDAL_WINDOWS_RUNTIME_DLLS QUENDAL_WINDOWS_DLL_DIRS QUENDAL_WINDOWS_WINEPATH
EOF
    cat >"$SDK/sdk.cmake" <<EOF
# Written by Quendal's scripts/windows-sdk.sh. An initial cache for a Windows build:
#   cmake -S . -B build-windows -C $SDK/sdk.cmake
set(CMAKE_TOOLCHAIN_FILE "$TOOLCHAIN" CACHE FILEPATH "MinGW-w64 toolchain")
set(CMAKE_PREFIX_PATH "$cmake_list" CACHE STRING "Windows SDK prefixes")
set(QT_HOST_PATH "/usr" CACHE PATH "Host Qt whose tools the Windows build runs")
set(QUENDAL_WINDOWS_RUNTIME_DLLS "$(printf '%s' "$dlls" | tr ' ' ';')" CACHE STRING "MinGW runtime DLLs to ship")
EOF
    log "prefixes: ${prefixes[*]}"
    end_step
}

# Everything runs from here, so bash has read the whole file before the first step: editing
# or updating the script during a long build cannot derail the run.
main() {
    install_packages
    resolve_sources
    mkdir -p "$SDK" "$WORK"
    build_zlib
    build_libzip
    build_qtbase
    write_sdk_files
    log "Windows SDK ready in $SDK ($(duration $(($(date +%s) - script_start))) in all)"
}

main "$@"
exit
