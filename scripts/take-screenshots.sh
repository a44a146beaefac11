#!/usr/bin/env bash
# Pictures of the window after a search of a small tree, at scale 1 and 2, with and without the
# companion viewer, under a private X desktop (Xvfb + openbox). Writes docs/screenshot-*.png.
# Use: scripts/take-screenshots.sh [path/to/quendal]   (default build/src/quendal)
# Needs the packages in scripts/screenshot-packages.txt (installed here when missing, as root).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/src/quendal}
out=$here/docs
display_number=${SCREENSHOT_DISPLAY:-171}

[ -x "$program" ] || { echo "no program at $program: build it first (make build)" >&2; exit 1; }

missing=()
while read -r p; do
    [ -n "$p" ] || continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done <"$here/scripts/screenshot-packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

work=$(mktemp -d)
xpid= wmpid= apppid=
cleanup() {
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A small family tree: GEDCOM files of several kinds, one with its companion log.
tree=$work/family
mkdir -p "$tree/smith" "$tree/jones/old"
crlf() { printf '%s\r\n' "$@"; }
crlf "0 HEAD" "1 SOUR Legacy" "2 VERS 7.0" "1 DEST ANSTFILE" "1 GEDC" "2 VERS 5.5.1" "2 FORM LINEAGE-LINKED" \
    "1 CHAR UTF-8" "0 @I1@ INDI" "1 NAME Anna /Smith/" "0 TRLR" >"$tree/smith/smith family.ged"
printf 'Checked 2026-11-02\r\n' >"$tree/smith/smith family.LOG"
crlf "0 HEAD" "1 SOUR PAF" "2 VERS 5.2.18.0" "1 DEST PAF" "1 GEDC" "2 VERS 5.5" "1 CHAR ANSEL" \
    "0 @I1@ INDI" "1 NAME Owen /Jones/" "0 TRLR" >"$tree/jones/jones.ged"
crlf "0 HEAD" "1 SOUR XY" "2 VERS 1.1" "1 GEDC" "2 VERS 3.0" "1 CHAR ASCII" "0 TRLR" \
    >"$tree/jones/old/jones 1998.ged"
printf 'notes\n' >"$tree/readme.txt"

xpid_start() {
    export DISPLAY=:$display_number
    Xvfb "$DISPLAY" -screen 0 "$1" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 1 40); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.25; done
    openbox >/dev/null 2>&1 &
    wmpid=$!
    sleep 1
}
xpid_stop() {
    kill "$wmpid" "$xpid" 2>/dev/null || true
    wait "$wmpid" "$xpid" 2>/dev/null || true
    wmpid= xpid=
}

window_of() { # the id of the first visible window whose title has $1, waiting up to 20 s
    local w
    for _ in $(seq 1 80); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.25
    done
    return 1
}

shoot() { # scale, companion|alone, picture name
    local scale=$1 mode=$2 name=$3 config=$work/config-$2-$1
    mkdir -p "$config/Software"
    [ "$mode" = companion ] && mkdir -p "$config/Software/Torvex"
    printf '[FindFiles]\nLookIn1="%s/"\n' "$tree" >"$config/Software/Torvex-Quendal.ini"
    HOME=$work XDG_CONFIG_HOME=$config QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb \
        "$program" >"$work/$name.log" 2>&1 &
    apppid=$!
    local w
    w=$(window_of "Quendal") || { echo "the window did not appear" >&2; cat "$work/$name.log" >&2; exit 1; }
    xdotool windowactivate --sync "$w" 2>/dev/null || true
    sleep 1
    xdotool key --window "$w" Return # Find, from the Type box that has the focus
    sleep 3
    import -frame -window "$w" "$out/$name"
    kill "$apppid" 2>/dev/null || true
    wait "$apppid" 2>/dev/null || true
    apppid=
    echo "wrote docs/$name"
}

mkdir -p "$out"
xpid_start 1280x900x24
shoot 1 companion screenshot-scale1-companion.png
shoot 1 alone screenshot-scale1-alone.png
xpid_stop
xpid_start 2560x1800x24
shoot 2 companion screenshot-scale2-companion.png
shoot 2 alone screenshot-scale2-alone.png
xpid_stop
