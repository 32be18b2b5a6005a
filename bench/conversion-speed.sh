#!/usr/bin/env bash
# Wall time of the PDF conversion, process against process: a single
# conversion of a ~50 KB page by lanternview against the floor (a minimal
# Qt WebEngine page-to-PDF program this script builds), against
# `chromium --headless --print-to-pdf` and `wkhtmltopdf` when installed, and
# the throughput of a batch of 50 such pages with parallel=1,2,4 against one
# process per page. Runs are interleaved; medians are reported.
#
#   bench/conversion-speed.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds a built lanternview (default: build); RUNS per program
# (default 7, at least 5). Everything stays on 127.0.0.1.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-7}"
(( runs >= 5 )) || { echo "RUNS must be at least 5" >&2; exit 2; }
program="$build/lanternview"
[[ -x "$program" ]] || { echo "no lanternview in $build: build it first" >&2; exit 2; }

work="$(mktemp -d)"
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The floor program.
cmake -S "$here/floor" -B "$work/floor" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/floor" >/dev/null
floor="$work/floor/pdf-floor"

# A page of about 50 KB: headings, paragraphs and a table, no outside resources.
mkdir -p "$work/site"
python3 - "$work/site" <<'PY'
import sys, os
parts = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Bench</title>'
         '<style>body{font-family:sans-serif} td{border:1px solid #999;padding:2px}</style></head><body>']
n = 0
while sum(map(len, parts)) < 50_000:
    n += 1
    parts.append(f'<h2>Abschnitt {n}</h2><p>' + ('Lorem ipsum dolor sit amet, consectetur adipiscing elit. ' * 8) + '</p>')
    parts.append('<table>' + ''.join(f'<tr><td>{n}.{i}</td><td>Wert {i * n}</td></tr>' for i in range(6)) + '</table>')
parts.append('</body></html>')
page = ''.join(parts)
for i in range(1, 51):
    with open(os.path.join(sys.argv[1], f'page{i}.html'), 'w') as f:
        f.write(page.replace('<title>Bench</title>', f'<title>Bench {i}</title>'))
print(f"page size: {len(page.encode())} bytes", file=sys.stderr)
PY
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/page1.html')" 2>/dev/null && break
    sleep 0.1
done
url="http://127.0.0.1:$port/page1.html"

export QT_QPA_PLATFORM=offscreen
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" LOCALAPPDATA="$work/home/appdata"
mkdir -p "$HOME"

# seconds.milliseconds of one command's wall time; fails when the command does
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || return 1
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) {print "n/a"} else if (NR%2) {print a[(NR+1)/2]} else {printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}}'; }

chromium_bin="$(command -v chromium || command -v chromium-browser || true)"
wkhtml_bin="$(command -v wkhtmltopdf || true)"
declare -A times
contenders=(floor lanternview)
[[ -n "$chromium_bin" ]] && contenders+=(chromium)
[[ -n "$wkhtml_bin" ]] && contenders+=(wkhtmltopdf)

run_one() {
    local who=$1 out="$work/out-$1.pdf"
    rm -f "$out"
    case $who in
        floor) wall "$floor" "$url" "$out" ;;
        lanternview) wall "$program" cmd=savetopdf "url=$url" "toFile=$out" ;;
        chromium) wall "$chromium_bin" --headless --no-sandbox --disable-gpu --print-to-pdf="$out" "$url" ;;
        wkhtmltopdf) wall "$wkhtml_bin" -q "$url" "$out" ;;
    esac
}

echo "single conversion, $runs runs each, interleaved (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
run_one floor >/dev/null || { echo "the floor program failed" >&2; exit 1; }  # warm the disk cache
run_one lanternview >/dev/null || { echo "lanternview failed" >&2; exit 1; }
for i in $(seq "$runs"); do
    for who in "${contenders[@]}"; do
        t=$(run_one "$who") || t=""
        [[ -n "$t" ]] && times[$who]+="$t "
    done
done
floor_median=$(echo ${times[floor]} | tr ' ' '\n' | median)
for who in "${contenders[@]}"; do
    m=$(echo ${times[$who]:-} | tr ' ' '\n' | median)
    ratio=$(echo "scale=2; $m / $floor_median" | bc 2>/dev/null || echo "n/a")
    printf "  %-12s median %6s s   %5s x floor   (runs: %s)\n" "$who" "$m" "$ratio" "${times[$who]:-}"
done

# Batch: 50 pages with one engine, against one process per page.
jobs_file="$work/jobs.txt"
: > "$jobs_file"
for i in $(seq 50); do
    printf 'http://127.0.0.1:%s/page%s.html\t%s/batch/page%s.pdf\n' "$port" "$i" "$work" "$i" >> "$jobs_file"
done
mkdir -p "$work/batch"
single_median=$(echo ${times[lanternview]} | tr ' ' '\n' | median)
per_process=$(echo "scale=2; 1 / $single_median" | bc)
echo "batch of 50 pages, median of $runs runs per setting, interleaved"
printf "  %-12s %6s pages/s (one lanternview process per page, from the single median)\n" "per process" "$per_process"
declare -A batch
batch_runs=$(( runs < 5 ? runs : 5 ))
for i in $(seq "$batch_runs"); do
    for p in 1 2 4; do
        rm -f "$work"/batch/*.pdf
        t=$(wall "$program" cmd=savetopdf "jobs=$jobs_file" "parallel=$p") || t=""
        [[ -n "$t" ]] && batch[$p]+="$t "
    done
done
for p in 1 2 4; do
    m=$(echo ${batch[$p]:-} | tr ' ' '\n' | median)
    rate=$(echo "scale=2; 50 / $m" | bc 2>/dev/null || echo "n/a")
    gain=$(echo "scale=2; $rate / $per_process" | bc 2>/dev/null || echo "n/a")
    printf "  parallel=%-3s %6s pages/s  %5s x per process   (runs: %s s)\n" "$p" "$rate" "$gain" "${batch[$p]:-}"
done
