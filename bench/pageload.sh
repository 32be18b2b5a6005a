#!/bin/sh
# Page load with and without the network guard: the same binary, runs
# alternating between the two modes, medians of all loads; once with a
# server that keeps its connections open (as HTTP/1.1 servers do) and once
# with one that closes each after its answer (a new connection per image,
# the most the guard can cost). Usage:
#   bench/pageload.sh [build-dir] [processes] [loads-per-process] [keep-alive|close|both]
set -eu
build=${1:-build}
processes=${2:-5}
loads=${3:-10}
servers=${4:-both}
[ "$servers" = both ] && servers="keep-alive close"
bench="$build/bench/lv_pageload_bench"
[ -x "$bench" ] || { echo "missing $bench (build the target lv_pageload_bench)" >&2; exit 1; }
# Only this benchmark's own processes run without the sandbox, as root must.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for server in $servers; do
    i=0
    while [ "$i" -lt "$processes" ]; do
        "$bench" guard "$loads" "$server" >> "$out/guard-$server"
        "$bench" direct "$loads" "$server" >> "$out/direct-$server"
        i=$((i + 1))
    done
    g=$(median "$out/guard-$server")
    d=$(median "$out/direct-$server")
    echo "server $server, loads per mode: $(wc -l < "$out/guard-$server")"
    echo "  median with guard:    $g ms"
    echo "  median without guard: $d ms"
    awk -v g="$g" -v d="$d" 'BEGIN { printf "  overhead: %.1f %%\n", (g - d) * 100 / d }'
done
