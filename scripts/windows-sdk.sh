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
step_name=""
step_start=0

log() { printf '==> %s\n' "$*"; }
die() { printf 'windows-sdk: %s\n' "$*" >&2; exit 1; }

duration() {
    local s=$1
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

begin_step() {
    step_name=$1
    step_start=$(date +%s)
    log "$step_name"
}

end_step() {
    log "$step_name: done in $(duration $(($(date +%s) - step_start)))"
}

on_exit() {
    local rc=$?
    [ "$rc" -eq 0 ] || printf 'windows-sdk: failed (exit %d) during: %s\n' "$rc" "${step_name:-start}" >&2
}
trap on_exit EXIT

# --- 1. Debian packages -------------------------------------------------------------------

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

# --- 2. Debian source packages --------------------------------------------------------------

# The newest version apt knows of a source package, or nothing when no deb-src entry has it.
source_version() {
    local best="" v
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }'); do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    printf '%s' "$best"
}

# The main archive's deb entries turned into deb-src entries. The security suite is left
# out on purpose: its source files are not reachable from every mirror, and one unreachable
# index makes `apt-get source` fail outright.
main_archive_deb_src() {
    local codename
    codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release: cannot tell the main archive's suites"
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    local f
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || die "no apt sources found under /etc/apt"
    # One-line entries and deb822 stanzas alike: keep the URIs whose suites are the release
    # itself or its -updates, with their components and keyring.
    awk -v rel="$codename" '
        function keep(s) { return s == rel || s == rel "-updates" }
        function flush(   n, i, parts, suites) {
            if (types ~ /(^|[ \t])deb([ \t]|$)/ && uris != "" && uris !~ /security/) {
                n = split(suites_in, parts, /[ \t]+/); suites = ""
                for (i = 1; i <= n; i++) if (keep(parts[i])) suites = suites (suites == "" ? "" : " ") parts[i]
                if (suites != "") print uris "|" suites "|" comps "|" signed
            }
            types = uris = suites_in = comps = signed = ""
        }
        FNR == 1 { flush(); deb822 = (FILENAME ~ /\.sources$/) }
        deb822 && /^[ \t]*$/ { flush(); next }
        deb822 && /^[ \t]*#/ { next }
        deb822 {
            key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
            if (key == "Types") types = val
            else if (key == "URIs") uris = val
            else if (key == "Suites") suites_in = val
            else if (key == "Components") comps = val
            else if (key == "Signed-By") signed = val
            next
        }
        /^[ \t]*deb[ \t]/ {
            line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
            opts = ""
            if (line ~ /^\[/) { opts = line; sub(/\].*/, "", opts); sub(/^\[/, "", opts); sub(/^\[[^]]*\][ \t]*/, "", line) }
            n = split(line, w, /[ \t]+/)
            signed = ""
            if (match(opts, /signed-by=[^ \t]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
            types = "deb"; uris = w[1]; suites_in = w[2]; comps = ""
            for (i = 3; i <= n; i++) comps = comps (comps == "" ? "" : " ") w[i]
            flush()
        }
        END { flush() }
    ' "${files[@]}" | sort -u
}

ensure_deb_src() {
    local list=/etc/apt/sources.list.d/quendal-deb-src.sources
    if [ -n "$(source_version zlib)" ] && [ -n "$(source_version qt6-base)" ]; then
        return 0
    fi
    if [ ! -f "$list" ]; then
        local entries
        entries=$(main_archive_deb_src)
        [ -n "$entries" ] || die "found no Debian main archive entry in the apt sources to derive deb-src from"
        [ "$(id -u)" -eq 0 ] || die "apt has no deb-src entry; run as root once to add $list"
        log "adding deb-src entries for the main archive: $list"
        {
            echo "# Added by Quendal's scripts/windows-sdk.sh: Debian source packages for the Windows SDK."
            echo "# Only the main archive's suites: the security suite's sources are not always reachable."
            local uris suites comps signed
            while IFS='|' read -r uris suites comps signed; do
                echo
                echo "Types: deb-src"
                echo "URIs: $uris"
                echo "Suites: $suites"
                echo "Components: ${comps:-main}"
                [ -z "$signed" ] || echo "Signed-By: $signed"
            done <<<"$entries"
        } >"$list"
    fi
    log "apt-get update"
    # An unrelated unreachable repository makes apt-get update fail as a whole: what counts is
    # whether the source indexes arrived.
    apt-get update -qq || log "apt-get update reported errors; checking the source indexes it did fetch"
    [ -n "$(source_version zlib)" ] || die "apt still knows no zlib source after adding $list"
}

# fetch_source <Debian source package> <version> <folder>: unpacks it (Debian patches applied)
# into <folder>/src unless that is there already.
fetch_source() {
    local pkg=$1 version=$2 dir=$3
    if [ -f "$dir/.fetched" ] && [ -d "$dir/src" ]; then
        return 0
    fi
    rm -rf "$dir"
    mkdir -p "$dir/download"
    log "apt-get source $pkg=$version"
    # As root apt downloads unsandboxed into a folder its _apt user cannot enter, and says so.
    (cd "$dir/download" && apt-get source -q --only-source "$pkg=$version" 2>&1 |
        grep -v -e 'Download is performed unsandboxed' || true)
    local unpacked
    unpacked=$(find "$dir/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$unpacked" ] || die "apt-get source $pkg=$version did not unpack a source tree"
    mv "$unpacked" "$dir/src"
    rm -rf "$dir/download"
    touch "$dir/.fetched"
}

# Upstream part of a Debian version: no epoch, no Debian revision, no +dfsg/+ds repack tag.
upstream_version() {
    local v=${1#*:}
    v=${v%-*}
    v=${v%%+*}
    printf '%s' "$v"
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

# --- 3. zlib ----------------------------------------------------------------------------------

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

# --- 4. libzip --------------------------------------------------------------------------------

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

# --- 5. qtbase --------------------------------------------------------------------------------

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
    mkdir -p "$dir/build"
    # An interrupted build resumes where it stopped when the options are the same.
    if [ -f "$dir/build/CMakeCache.txt" ] && [ "$(cat "$dir/build/.configure-args" 2>/dev/null)" = "${args[*]}" ]; then
        log "qtbase: configured already, resuming the build"
    else
        rm -rf "$dir/build"
        mkdir -p "$dir/build"
        log "configure ${args[*]}"
        (cd "$dir/build" && "$dir/src/configure" "${args[@]}")
        printf '%s' "${args[*]}" >"$dir/build/.configure-args"
    fi
    "${NICE[@]}" cmake --build "$dir/build" --parallel "$JOBS"
    cmake --install "$dir/build"
    finish "$prefix" "$QTBASE_DEB" "$dir"
    end_step
}

# --- 6. Where a consumer finds the SDK ----------------------------------------------------------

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
