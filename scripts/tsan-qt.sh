#!/usr/bin/env bash
# `make tsan-qt`: builds QtCore and QtTest with ThreadSanitizer from Debian's own qt6-base
# source, once per machine, into a cache outside the tree:
#
#   ${QUENDAL_TSAN_QT:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/tsan-qt}/
#       qtbase-<version>/   the prefix (a stamp file marks it complete)
#       work/               source and build tree while building
#
# Debian's Qt is built without ThreadSanitizer, so the hand-over between threads that Qt does
# itself (posting an event, a queued call, QThread's start and end) is invisible to it and
# every queued call looks like a race. Against this Qt, the worker tests run with nothing of
# Qt's suppressed. The window's libraries are not built: the tests that run here link QtCore.
# Environment: QUENDAL_TSAN_QT (the cache folder), QUENDAL_SDK_JOBS (compile jobs, default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CACHE=${QUENDAL_TSAN_QT:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/tsan-qt}
WORK=$CACHE/work
JOBS=${QUENDAL_SDK_JOBS:-2}
STAMP=.quendal-sdk-stamp
NICE=(nice -n 19)
export DEBIAN_FRONTEND=noninteractive

script_start=$(date +%s)
SCRIPT_NAME=tsan-qt
# shellcheck source=debian-source.sh
. "$root/scripts/debian-source.sh"
trap on_exit EXIT

# The same Qt as the host's, so what the tests see differs only in being instrumented.
resolve_qtbase() {
    begin_step "qt6-base source version"
    "$root/scripts/ensure-deps.sh" dpkg-dev ninja-build cmake make perl pkg-config qt6-base-dev ca-certificates
    ensure_deb_src
    QTBASE_DEB=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
    if [ -z "$QTBASE_DEB" ] || ! apt-cache showsrc --only-source qt6-base | grep -qx "Version: $QTBASE_DEB"; then
        QTBASE_DEB=$(source_version qt6-base)
    fi
    [ -n "$QTBASE_DEB" ] || die "apt knows no source for qt6-base"
    PREFIX=$CACHE/qtbase-$(upstream_version "$QTBASE_DEB")
    log "qt6-base $QTBASE_DEB -> $PREFIX"
    end_step
}

build_qtbase() {
    local dir=$WORK/qtbase
    if [ -f "$PREFIX/$STAMP" ]; then log "qtbase: already built in $PREFIX"; return 0; fi
    begin_step "qtbase $QTBASE_DEB: Core and Test with ThreadSanitizer"
    rm -rf "$PREFIX"
    fetch_source qt6-base "$QTBASE_DEB" "$dir"
    local args=(
        -prefix "$PREFIX"
        -release -shared -sanitize thread
        -nomake examples -nomake tests
        -no-gui -no-widgets -no-opengl -no-dbus -no-icu -no-glib
        -qt-pcre -qt-zlib
        -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
        -no-feature-printsupport
        -- -G Ninja
    )
    build_qtbase_in "$dir" "${args[@]}"
    {
        echo "debian-source-version=$QTBASE_DEB"
        echo "sanitizer=thread"
        echo "built=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
        echo "build-seconds=$(($(date +%s) - step_start))"
    } >"$PREFIX/$STAMP"
    rm -rf "$dir"
    end_step
}

main() {
    resolve_qtbase
    mkdir -p "$CACHE" "$WORK"
    build_qtbase
    # Where make test-tsan finds it.
    printf '%s\n' "$PREFIX" >"$CACHE/prefix"
    log "ThreadSanitizer Qt ready in $PREFIX ($(duration $(($(date +%s) - script_start))) in all)"
}

main "$@"
exit
