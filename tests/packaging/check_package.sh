#!/usr/bin/env bash
# Unpacks the Debian package into a temporary root and checks what it holds: the file list,
# the control fields, stripped binaries, compressed manual pages, the metadata files, and no
# generated desktop caches.
# Usage: check_package.sh PACKAGE.deb EXPECTED_FILES
set -u
deb=$1
expected=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root" || {
    echo "FAIL: dpkg -x $deb"
    exit 1
}

# Every path, a symbolic link with its target, in byte order.
listing=$(cd "$root" && find . -mindepth 1 \( -type d -printf '%p/\n' \) -o \( -type l -printf '%p -> %l\n' \) -o -printf '%p\n' | LC_ALL=C sort)
if ! diff_out=$(diff <(LC_ALL=C sort "$expected") <(echo "$listing")); then
    fail "the file list differs from $expected (< expected, > in the package):"
    echo "$diff_out"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quendal ]] || fail "Package is '$(field Package)'"
for f in Version Section Priority Maintainer Homepage Description Architecture; do
    [[ -n $(field "$f") ]] || fail "no $f field"
done
depends=$(field Depends)
for d in libc6 libqt6core6 libqt6widgets6 libglib2.0-0 qt6-qpa-plugins \
    qt6-xdgdesktopportal-platformtheme qt6-gtk-platformtheme; do
    [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
description_lines=$(field Description | wc -l)
((description_lines > 3)) || fail "the description has no extended part"

for program in quendal quendal-scan; do
    binary="$root/usr/lib/quendal/$program"
    [[ -x $binary ]] || fail "$program is not executable"
    info=$(file -b "$binary")
    [[ $info == *ELF* && $info == *", stripped"* ]] || fail "$program is not a stripped ELF file: $info"
    [[ -x $root/usr/bin/$program ]] || fail "/usr/bin/$program does not lead to the program"
done

for page in quendal quendal-scan; do
    gz="$root/usr/share/man/man1/$page.1.gz"
    gzip -t "$gz" 2>/dev/null || fail "$page.1.gz is not gzip data"
    # -n: no name and no time stamp in the header, so the package builds reproducibly.
    [[ $(od -An -tx1 -j4 -N4 "$gz" | tr -d ' ') == 00000000 ]] || fail "$page.1.gz carries a time stamp"
    zcat "$gz" | grep -q "^\.SH NAME" || fail "$page.1.gz has no NAME section"
done
zcat "$root/usr/share/doc/quendal/changelog.Debian.gz" | head -1 | grep -q "^quendal ($(field Version))" ||
    fail "changelog.Debian.gz does not start with this version"
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$root/usr/share/doc/quendal/copyright" || fail "copyright is not machine-readable"

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/example.torvex.Quendal.metainfo.xml" >/dev/null ||
        fail "appstreamcli rejects the installed metainfo"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/example.torvex.Quendal.desktop" ||
        fail "desktop-file-validate rejects the installed desktop entry"
fi
grep -q '<launchable type="desktop-id">example.torvex.Quendal.desktop</launchable>' \
    "$root/usr/share/metainfo/example.torvex.Quendal.metainfo.xml" ||
    fail "the metainfo does not launch the installed desktop entry"

# The installed scan runs and knows its options.
"$root/usr/lib/quendal/quendal-scan" --help >/dev/null || fail "quendal-scan --help fails"

if ((failures > 0)); then
    echo "$failures check(s) failed for $deb"
    exit 1
fi
echo "PASS: $deb holds $(echo "$listing" | wc -l) paths as expected"
