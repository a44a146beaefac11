#!/usr/bin/env bash
# Makes the portable zip of the Windows edition: quendal-VERSION-win64.zip in the build folder,
# holding quendal.exe, quendal-scan.exe, the program folder's own files, the Qt platform and
# style plugins, and every DLL they import that the SDK or the MinGW runtime provides (found
# from the executables' import tables, recursively; what is not found there is the system's).
# Usage: scripts/windows-zip.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
sdk=${QUENDAL_WINDOWS_SDK:-${XDG_CACHE_HOME:-$HOME/.cache}/quendal/windows-sdk}
# shellcheck disable=SC1091
. "$sdk/sdk.env"
objdump=$QUENDAL_WINDOWS_TRIPLET-objdump
name=quendal-$version-win64
stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage/platforms" "$stage/styles"

cp "$build/src/quendal.exe" "$build/src/quendal-scan.exe" "$stage/"
for file in quendal.html "Quendal Readme.txt" Readme.txt; do
    cp "$build/src/$file" "$stage/"
done
cp "$QUENDAL_WINDOWS_QT_PREFIX/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$QUENDAL_WINDOWS_QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

IFS=';' read -r -a dll_dirs <<<"$QUENDAL_WINDOWS_DLL_DIRS"
# The DLL named $1, from the SDK's or the runtime's folders; nothing when it is the system's.
find_dll() {
    local dir found
    for dir in "${dll_dirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
        [ -n "$found" ] && { printf '%s\n' "$found"; return 0; }
    done
    return 0
}
queue=("$stage/quendal.exe" "$stage/quendal-scan.exe" "$stage/platforms/qwindows.dll"
    "$stage/styles/qwindowsvistastyle.dll")
while [ ${#queue[@]} -gt 0 ]; do
    binary=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -e "$stage/$dll" ] && continue
        path=$(find_dll "$dll")
        [ -n "$path" ] || continue
        cp "$path" "$stage/$dll"
        queue+=("$stage/$dll")
    done < <("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

(cd "$build" && zip -qr "$name.zip" "$name")
echo "$build/$name.zip: $(cd "$stage" && find . -type f | wc -l) files"
