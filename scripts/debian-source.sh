# Shared by the scripts that build a library from Debian's own source packages into a cache
# outside the tree (windows-sdk.sh, tsan-qt.sh): timed steps, deb-src entries, fetching a
# source package. The sourcing script sets SCRIPT_NAME first.

step_name=""
step_start=0

log() { printf '==> %s\n' "$*"; }
die() { printf '%s: %s\n' "$SCRIPT_NAME" "$*" >&2; exit 1; }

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
    [ "$rc" -eq 0 ] || printf '%s: failed (exit %d) during: %s\n' "$SCRIPT_NAME" "$rc" "${step_name:-start}" >&2
}

# --- Debian source packages ------------------------------------------------------------------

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
            echo "# Added by Quendal's scripts: Debian source packages built into its caches."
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

# build_qtbase_in <folder> <configure arguments...>: configures qtbase's source in <folder>/src
# into <folder>/build, builds and installs it (with $NICE and $JOBS). An interrupted build
# resumes where it stopped when the arguments are the same.
build_qtbase_in() {
    local dir=$1
    shift
    local args=("$@")
    mkdir -p "$dir/build"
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
}
