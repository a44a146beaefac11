#!/usr/bin/env bash
# Measures quendal-scan, the window and the result table against the floor loop and ripgrep in
# one run, and prints each figure beside its target with "met" or "MISSED".
# Usage: bench/run-bench.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
data=${BENCH_DATA:-$build/bench-data}
runs=${BENCH_RUNS:-3}
tree_files=${BENCH_FILES:-30000}
window_files=${BENCH_WINDOW_FILES:-200000}
corpus_mb=${BENCH_CORPUS_MB:-500}
flat_entries=${BENCH_FLAT_ENTRIES:-1000000}
# ASCII and in no file of the corpora, so every byte is read; its first word is in many records.
needle="Margaret Ellison"
all_files="All Files (*.*)"    # every file is opened, as the floor loop opens every file

scan=$build/src/quendal-scan
floor=$build/bench/bench_minimal_loop
make_data=$build/bench/bench_make_tree
measure_tool=$build/bench/bench_measure
started=$(date +%s)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

summary=()
# verdict VALUE OP TARGET: "met" or "MISSED"; "n/a" when there is no figure.
verdict() {
    [ "$1" = "n/a" ] && { echo "n/a"; return; }
    awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN {
        ok = (op == ">=") ? v >= t : (op == "<=") ? v <= t : (op == "<") ? v < t : 0
        print ok ? "met" : "MISSED" }'
}
# target NAME VALUE UNIT OP TARGET: keeps one line of the closing table.
target() {
    summary+=("$(printf '%-58s %10s %-3s  %-2s %-6s %s' "$1" "$2" "$3" "$4" "$5" "$(verdict "$2" "$4" "$5")")")
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
per_second() { awk -v n="$1" -v t="$2" 'BEGIN { if (t == "n/a") print "n/a"; else if (t <= 0) print "inf"; else printf "%.0f", n / t }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
max_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }

# measure_runs COLD COMMAND...: runs COMMAND $runs times (with the page cache dropped before
# each run when COLD is "cold") and sets best_t to the best wall time and best_rss to the highest
# peak memory in KiB; best_t is "n/a" when a run could not be measured. An exit status outside
# $ok_status is reported, not hidden.
ok_status=" 0 "
measure_runs() {
    local mode=$1 t m status
    shift
    best_t="" best_rss=0
    for ((i = 0; i < runs; ++i)); do
        if [ "$mode" = cold ] && ! drop_caches; then
            best_t=n/a
            return
        fi
        if ! read -r t m status < <("$measure_tool" "$@"); then
            best_t=n/a
            return
        fi
        [[ "$ok_status" == *" $status "* ]] || echo "  warning: exit status $status from: $*" >&2
        if [ -z "$best_t" ] || awk -v a="$t" -v b="$best_t" 'BEGIN { exit !(a < b) }'; then best_t=$t; fi
        if [ "$m" -gt "$best_rss" ]; then best_rss=$m; fi
    done
}

drop_caches() { sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; }

seconds() { awk -v t="$1" 'BEGIN { if (t == "n/a") print t; else printf "%.3f", t }'; }
line() { printf '  %-54s %8s s %10s %-9s %6s MB\n' "$1" "$(seconds "$2")" "$3" "$4" "$(mb "$5")"; }

# make_once NAME KIND COUNT: builds one data set unless a complete one is there already.
make_once() {
    local dir=$data/$1
    [ -d "$dir" ] && return
    echo "Building $dir ($2, $3)..."
    rm -rf "$dir.partial"
    "$make_data" "$2" "$dir.partial" "$3"
    mv "$dir.partial" "$dir"
}

mkdir -p "$data"
tree=$data/tree-$tree_files
window_tree=$data/tree-$window_files
corpus=$data/corpus-${corpus_mb}mb
corpus16=$data/corpus16-${corpus_mb}mb
flat=$data/flat-$flat_entries
decode=$data/decode-32mib
make_once "tree-$tree_files" tree "$tree_files"
make_once "tree-$window_files" tree "$window_files"
make_once "corpus-${corpus_mb}mb" corpus "$corpus_mb"
make_once "corpus16-${corpus_mb}mb" corpus16 "$corpus_mb"
make_once "flat-$flat_entries" flat "$flat_entries"
make_once decode-32mib decode 32
sync

io_option=no
if "$scan" --help 2>&1 | grep -qE '(^|[[:space:]])--io([[:space:]=]|$)'; then io_option=yes; fi
hypervisor=no
grep -qw hypervisor /proc/cpuinfo 2>/dev/null && hypervisor=yes

echo "Quendal bench, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$(dirname "$0")" describe --always --dirty 2>/dev/null || echo 'unknown commit')"
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), kernel $(uname -r), under a hypervisor: $hypervisor"
echo "Load at the start: $(uptime | sed 's/.*load average/load average/')"
echo "quendal-scan: $scan; back end choice (--io): $io_option"
echo "Warm figures: best of $runs runs after one unmeasured run; peak memory: the highest of the runs."
echo

# The header scan.
tree_count=$(find "$tree" -type f | wc -l)
echo "Header scan of $tree_count files ($tree), --type \"$all_files\":"
"$floor" "$tree" >/dev/null
"$scan" --type "$all_files" "$tree" >/dev/null 2>&1 || true
measure_runs warm "$floor" "$tree"
t_floor=$best_t m_floor=$best_rss
measure_runs warm "$scan" --type "$all_files" "$tree"
t_auto=$best_t m_auto=$best_rss
line "floor loop (list, open, read 4 KiB, close)" "$t_floor" "$(per_second "$tree_count" "$t_floor")" files/s "$m_floor"
line "quendal-scan, its own choice of back end" "$t_auto" "$(per_second "$tree_count" "$t_auto")" files/s "$m_auto"
mem_searches=$m_auto
t_threads=n/a
if [ "$io_option" = yes ]; then
    "$scan" --io threads --type "$all_files" "$tree" >/dev/null 2>&1 || true
    measure_runs warm "$scan" --io threads --type "$all_files" "$tree"
    t_threads=$best_t m_threads=$best_rss
    line "quendal-scan --io threads" "$t_threads" "$(per_second "$tree_count" "$t_threads")" files/s "$m_threads"
    mem_searches=$(max_of "$mem_searches" "$m_threads")
else
    echo "  quendal-scan --io threads: n/a (no --io option)"
fi
target "Header scan, warm: quendal-scan / floor loop throughput" "$(ratio "$t_floor" "$t_auto")" "x" ">=" 1.3
target "Thread-pool back end, warm: / floor loop throughput" "$(ratio "$t_floor" "$t_threads")" "x" ">=" 0.9
echo

# The same, cold.
if [ "$(id -u)" -ne 0 ]; then
    echo "Cold header scan: skipped, dropping the page cache needs root."
    cold=no
elif ! drop_caches; then
    echo "Cold header scan: skipped, writing /proc/sys/vm/drop_caches failed (a container without that right?)."
    cold=no
else
    cold=yes
fi
tc_floor=n/a tc_auto=n/a tc_threads=n/a
if [ "$cold" = yes ]; then
    echo "Header scan, cold: 'sync; echo 3 > /proc/sys/vm/drop_caches' before each run, best of $runs."
    [ "$hypervisor" = yes ] && echo "  This is a virtual machine: the host's own cache may outlive the dropped caches, so cold can be warmer than a real first search."
    measure_runs cold "$floor" "$tree"
    tc_floor=$best_t mc_floor=$best_rss
    measure_runs cold "$scan" --type "$all_files" "$tree"
    tc_auto=$best_t mc_auto=$best_rss
    line "floor loop, cold" "$tc_floor" "$(per_second "$tree_count" "$tc_floor")" files/s "$mc_floor"
    line "quendal-scan, cold" "$tc_auto" "$(per_second "$tree_count" "$tc_auto")" files/s "$mc_auto"
    mem_searches=$(max_of "$mem_searches" "$mc_auto")
    if [ "$io_option" = yes ]; then
        measure_runs cold "$scan" --io threads --type "$all_files" "$tree"
        tc_threads=$best_t mc_threads=$best_rss
        line "quendal-scan --io threads, cold" "$tc_threads" "$(per_second "$tree_count" "$tc_threads")" files/s "$mc_threads"
        mem_searches=$(max_of "$mem_searches" "$mc_threads")
    else
        echo "  quendal-scan --io threads, cold: n/a (no --io option)"
    fi
    echo "  How cold it was: the floor loop took $(ratio "$tc_floor" "$t_floor")x its warm time."
fi
target "Header scan, cold: quendal-scan / floor loop throughput" "$(ratio "$tc_floor" "$tc_auto")" "x" ">=" 2.5
target "Thread-pool back end, cold: / floor loop throughput" "$(ratio "$tc_floor" "$tc_threads")" "x" ">=" 2
echo

# The content search.
corpus_bytes=$(du -sb "$corpus" | cut -f1)
corpus16_bytes=$(du -sb "$corpus16" | cut -f1)
corpus_mbytes=$(awk -v b="$corpus_bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
corpus16_mbytes=$(awk -v b="$corpus16_bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
echo "Content search for \"$needle\" (absent), any case: $corpus_mbytes MB in $(ls "$corpus" | wc -l) files;"
echo "the same text in UTF-16 LE with its mark: $corpus16_mbytes MB in $(ls "$corpus16" | wc -l) files."
cat "$corpus"/* "$corpus16"/* >/dev/null
# rg exits with 1 when no file matched, as it must here: 0 would mean the text is in the corpus.
ok_status=" 1 " measure_runs warm rg -j1 -l -F -i "$needle" "$corpus"
t_rg=$best_t m_rg=$best_rss
measure_runs warm "$scan" --contains "$needle" "$corpus"
t_cs=$best_t m_cs=$best_rss
measure_runs warm "$scan" --contains "$needle" "$corpus16"
t_cs16=$best_t m_cs16=$best_rss
line "rg -j1 -l -F -i, UTF-8" "$t_rg" "$(per_second "$corpus_mbytes" "$t_rg")" MB/s "$m_rg"
line "quendal-scan --contains, UTF-8" "$t_cs" "$(per_second "$corpus_mbytes" "$t_cs")" MB/s "$m_cs"
line "quendal-scan --contains, UTF-16" "$t_cs16" "$(per_second "$corpus16_mbytes" "$t_cs16")" MB/s "$m_cs16"
mem_searches=$(max_of "$mem_searches" "$(max_of "$m_cs" "$m_cs16")")
target "Content search: quendal-scan / rg -j1 throughput" "$(ratio "$t_rg" "$t_cs")" "x" ">=" 0.8
target "Content search, UTF-16: quendal-scan / rg -j1 on UTF-8" \
    "$(ratio "$(per_second "$corpus16_bytes" "$t_cs16")" "$(per_second "$corpus_bytes" "$t_rg")")" "x" ">=" 0.5
echo

# Decoding as detected takes time linear in a file's size, whatever its composition.
echo "Content search decoding as detected, for \"ZZZ\" (absent), one file each:"
for f in decomposed ansel oneline; do
    file=$decode/$f.ged
    cat "$file" >/dev/null
    measure_runs warm "$scan" --no-subfolders --name "$f.ged" --decode-as-detected --contains ZZZ "$decode"
    line "$f.ged, $(( $(stat -c %s "$file") >> 20 )) MiB" "$best_t" "$(per_second "$(( $(stat -c %s "$file") / 1000000 ))" "$best_t")" MB/s "$best_rss"
    target "Decoding as detected, $f.ged" "$(seconds "$best_t")" "s" "<" 1
done
echo

# Memory on the big trees.
window_count=$(find "$window_tree" -type f | wc -l)
echo "Memory: $window_count files ($window_tree) and one folder of $flat_entries entries, --type \"$all_files\":"
"$floor" "$window_tree" >/dev/null
measure_runs warm "$scan" --type "$all_files" "$window_tree"
t_big=$best_t m_big=$best_rss
line "quendal-scan, $window_count files" "$t_big" "$(per_second "$window_count" "$t_big")" files/s "$m_big"
mem_searches=$(max_of "$mem_searches" "$m_big")
"$floor" "$flat" >/dev/null
read -r t_flat m_flat status < <("$measure_tool" "$scan" --type "$all_files" "$flat") || t_flat=n/a m_flat=0 status=1
[ "$status" -eq 0 ] || echo "  warning: exit status $status from quendal-scan on $flat" >&2
line "quendal-scan, one folder of $flat_entries entries (1 run)" "$t_flat" "$(per_second "$flat_entries" "$t_flat")" entries/s "$m_flat"
target "Peak memory of quendal-scan, every search above" "$(mb "$mem_searches")" "MB" "<=" 40
target "Peak memory of quendal-scan, one folder of $flat_entries" "$(mb "$m_flat")" "MB" "<=" 150
echo

# The window. Each bench_window run times the window and then quendal-scan on the same tree, one
# right after the other; the figure is the median of those runs' own ratios, so that a burst of
# load elsewhere on the machine spoils one pair, not the figure.
window_runs=${BENCH_WINDOW_RUNS:-$((runs > 5 ? runs : 5))}
echo "Search through the window (offscreen) on $window_count files, --type \"$all_files\", $window_runs runs:"
# Warm again: the one-folder search above pushes much of this tree's folders out of the caches.
"$floor" "$window_tree" >/dev/null
"$scan" --type "$all_files" "$window_tree" >/dev/null 2>&1 || true
window_ratios=() stall_worst=0 differ=no
for ((i = 0; i < window_runs; ++i)); do
    if ! read -r tw tcli stall same status < <("$build/bench/bench_window" "$window_tree" "$scan"); then
        echo "  warning: bench_window failed" >&2
        continue
    fi
    printf '  window %8.3f s   quendal-scan %8.3f s   ratio %5.2f   longest UI stall %7.1f ms   %s\n' \
        "$tw" "$tcli" "$(ratio "$tw" "$tcli")" "$stall" "$status"
    [ "$same" = same ] || differ=yes
    window_ratios+=("$(ratio "$tw" "$tcli")")
    stall_worst=$(max_of "$stall_worst" "$stall")
done
window_ratio=n/a
if [ "${#window_ratios[@]}" -gt 0 ]; then
    window_ratio=$(printf '%s\n' "${window_ratios[@]}" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
fi
[ "$differ" = no ] || echo "  warning: the window and quendal-scan ended differently: the times do not compare"
echo "  (ratio: the median of the runs' own ratios; stall: the longest of all runs)"
target "Window search / quendal-scan time, same tree" "$window_ratio" "x" "<=" 1.1
target "Longest UI stall during a $window_count-file search" "$stall_worst" "ms" "<" 50
echo

# The result table.
# Several runs, of which the one with the median append time is shown: now and then a run on a
# virtual machine takes twice as long throughout.
append_of() {
    awk '/^append 200000 rows/ { for (i = 1; i <= NF; ++i) if ($(i + 1) == "s" || $(i + 1) == "s;") { print $i; exit } }' <<<"$1"
}
echo "Result table (bench_table, $runs runs; the run with the median append time):"
table_runs=()
for ((i = 0; i < runs; ++i)); do
    out=$("$build/bench/bench_table" 2>&1 | sed 's/ *(target[^)]*)//') || echo "  warning: bench_table failed" >&2
    table_runs+=("$(append_of "$out")"$'\t'"$i")
    table_outs[$i]=$out
done
median_run=$(printf '%s\n' "${table_runs[@]}" | sort -g | awk -F '\t' -v n="${#table_runs[@]}" 'NR == int((n + 1) / 2) { print $2 }')
table_out=${table_outs[${median_run:-0}]}
echo "  append times of the runs: $(printf '%s\n' "${table_runs[@]}" | cut -f1 | tr '\n' ' ')"
sed 's/^/  /' <<<"$table_out"
append=$(append_of "$table_out")
sort_worst=$(awk '/^sort 200000 rows by/ { for (i = NF; i > 0; --i) if ($(i + 1) == "s") { if ($i > w) w = $i; found = 1; break } }
    END { if (found) print w }' <<<"$table_out")
target "Table: append 200,000 rows" "${append:-n/a}" "s" "<" 0.25
target "Table: sort 200,000 rows by the slowest column" "${sort_worst:-n/a}" "s" "<" 0.3
echo

# Details of one large file: every byte read once, streamed.
details_file=$data/details-350mb.ged
if [ ! -f "$details_file" ]; then
    echo "Building $details_file..."
    LC_ALL=C awk 'BEGIN {
        printf "0 HEAD\r\n1 SOUR BENCH\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n"
        for (n = 1; bytes < 350 * 1048576; ++n) {
            r = sprintf("0 @I%d@ INDI\r\n1 NAME Anna /M\303\274ller/\r\n1 BIRT\r\n2 DATE 12 MAR 1850\r\n2 PLAC Berlin\r\n1 FAMS @F%d@\r\n", n, n)
            printf "%s", r
            bytes += length(r)
        }
        printf "0 TRLR\r\n" }' >"$details_file.partial"
    mv "$details_file.partial" "$details_file"
fi
echo "Details of one file ($details_file, $(($(stat -c %s "$details_file") / 1048576)) MiB):"
cat "$details_file" >/dev/null
measure_runs warm "$scan" --details "$details_file"
t_details=$best_t m_details=$best_rss
line "quendal-scan --details" "$t_details" "$(per_second 350 "$t_details")" MiB/s "$m_details"
target "Details of a 350 MB file, warm" "$(seconds "$t_details")" "s" "<" 2
echo

echo "Targets:"
printf '  %-58s %10s %-3s  %s\n' "What" "Measured" "" "Target"
printf '  %s\n' "${summary[@]}"
echo
echo "Load at the end: $(uptime | sed 's/.*load average/load average/'); bench time $(($(date +%s) - started)) s."
