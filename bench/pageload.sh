#!/bin/sh
# Page load with and without the network guard: the same binary, runs
# alternating between the two modes, medians of all loads. Usage:
#   bench/pageload.sh [build-dir] [processes] [loads-per-process]
set -eu
build=${1:-build}
processes=${2:-5}
loads=${3:-10}
bench="$build/bench/lv_pageload_bench"
[ -x "$bench" ] || { echo "missing $bench (build the target lv_pageload_bench)" >&2; exit 1; }
# Only this benchmark's own processes run without the sandbox, as root must.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=0
while [ "$i" -lt "$processes" ]; do
    "$bench" guard "$loads" >> "$out/guard"
    "$bench" direct "$loads" >> "$out/direct"
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
g=$(median "$out/guard")
d=$(median "$out/direct")
echo "loads per mode: $(wc -l < "$out/guard")"
echo "median with guard:    $g ms"
echo "median without guard: $d ms"
awk -v g="$g" -v d="$d" 'BEGIN { printf "overhead: %.1f %%\n", (g - d) * 100 / d }'
