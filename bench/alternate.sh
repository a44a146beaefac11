#!/usr/bin/env bash
# Measures two commands in alternating runs, so that whatever else the machine does falls on
# both alike: PAIRS pairs (default 10), warm (one unmeasured run of each first) or cold (the page
# cache dropped before every run, which needs root). Prints each command's median and best wall
# time, its highest peak memory, and the median of the per-pair ratios B/A.
# Usage: bench/alternate.sh warm|cold MEASURE_TOOL -- COMMAND_A... -- COMMAND_B...
set -euo pipefail
mode=$1 measure=$2
shift 2
[ "$1" = "--" ] || { echo "usage: $0 warm|cold MEASURE_TOOL -- A... -- B..." >&2; exit 2; }
shift
a=() b=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do a+=("$1"); shift; done
shift
b=("$@")
pairs=${PAIRS:-10}

run() {
    [ "$mode" = cold ] && { sync; echo 3 >/proc/sys/vm/drop_caches; }
    "$measure" "$@"
}
if [ "$mode" = warm ]; then run "${a[@]}" >/dev/null; run "${b[@]}" >/dev/null; fi
ta=() tb=() ma=0 mb=0
for ((i = 0; i < pairs; ++i)); do
    # Which goes first alternates too.
    if ((i % 2 == 0)); then
        read -r t1 m1 _ < <(run "${a[@]}"); read -r t2 m2 _ < <(run "${b[@]}")
    else
        read -r t2 m2 _ < <(run "${b[@]}"); read -r t1 m1 _ < <(run "${a[@]}")
    fi
    ta+=("$t1") tb+=("$t2")
    ((m1 > ma)) && ma=$m1
    ((m2 > mb)) && mb=$m2
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
ratios=()
for ((i = 0; i < pairs; ++i)); do ratios+=("$(awk -v x="${ta[i]}" -v y="${tb[i]}" 'BEGIN { printf "%.4f", y / x }')"); done
printf 'A: median %.4f s, best %.4f s, peak %d KiB\n' "$(median "${ta[@]}")" "$(best "${ta[@]}")" "$ma"
printf 'B: median %.4f s, best %.4f s, peak %d KiB\n' "$(median "${tb[@]}")" "$(best "${tb[@]}")" "$mb"
printf 'B/A: median of %d pair ratios %.3f\n' "$pairs" "$(median "${ratios[@]}")"
