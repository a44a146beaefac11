#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as CTest's emulator for the Windows build:
# the SDK's DLL folders on the program's path, a Wine prefix of the build folder's own (never the
# user's), nothing asked of the user (no Mono or Gecko installer, no Start-menu entries written
# into the home folder), and QT_* variables handed on, which Wine otherwise does not pass.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sdk=${QUENDAL_WINDOWS_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/windows-sdk}
# shellcheck disable=SC1091
. "$sdk/sdk.env"
: "${QUENDAL_WINEPREFIX:?the Wine prefix to use}"
export WINEPREFIX=$QUENDAL_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
export WINEPATH="$QUENDAL_WINDOWS_WINEPATH"
for name in $(compgen -e | grep '^QT_' || true); do
    export "WINE$name=${!name}"
done
exec wine "$@"
