#!/usr/bin/env bash
# The PDF conversion, process against process, on a ~50 KB page served from
# 127.0.0.1; runs are interleaved and medians reported, each with its ratio:
#  - wall time of a single conversion with the default engine (headless
#    Chromium) against chromium-headless-shell --print-to-pdf run alone;
#  - wall time of a single conversion with engine=qtwebengine against the
#    floor (a minimal Qt WebEngine page-to-PDF program this script builds);
#  - pages per second of a batch of 50 pages with parallel=4, on both
#    engines, against one process per page (the single medians);
#  - peak memory of a single conversion, the largest sum of PSS over the
#    process and all its descendants, default engine against the headless
#    shell alone.
# `chromium --headless --print-to-pdf` and `wkhtmltopdf` get a time row of
# their own when installed.
#
#   bench/conversion-speed.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds a built lanternview (default: build); RUNS per program
# (default 7; fewer than 5 only to try the script out). Everything stays on
# 127.0.0.1.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-7}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number" >&2; exit 2; }
(( runs >= 5 )) || echo "fewer than 5 runs: the figures say nothing" >&2
program="$build/lanternview"
[[ -x "$program" ]] || { echo "no lanternview in $build: build it first" >&2; exit 2; }

# The headless shell the default engine runs, found as lanternview finds it.
if [[ -n "${LANTERNVIEW_HEADLESS_SHELL+set}" ]]; then
    shell_bin="$LANTERNVIEW_HEADLESS_SHELL"
elif [[ -x /usr/lib/chromium/chromium-headless-shell ]]; then
    shell_bin=/usr/lib/chromium/chromium-headless-shell
else
    shell_bin="$(command -v chromium-headless-shell || true)"
fi
[[ -n "$shell_bin" && -x "$shell_bin" ]] || shell_bin=""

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
chunks = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Bench</title>'
          '<style>body{font-family:sans-serif} td{border:1px solid #999;padding:2px}</style></head><body>']
n = 0
while sum(map(len, chunks)) < 50_000:
    n += 1
    chunks.append(f'<h2>Abschnitt {n}</h2><p>' + ('Lorem ipsum dolor sit amet, consectetur adipiscing elit. ' * 8) + '</p>')
    chunks.append('<table>' + ''.join(f'<tr><td>{n}.{i}</td><td>Wert {i * n}</td></tr>' for i in range(6)) + '</table>')
chunks.append('</body></html>')
page = ''.join(chunks)
for i in range(1, 51):
    with open(os.path.join(sys.argv[1], f'page{i}.html'), 'w') as f:
        f.write(page.replace('<title>Bench</title>', f'<title>Bench {i}</title>'))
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
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"

# peak-pss.py COMMAND...: runs the command in a session of its own and, every
# 20 ms while it runs, sums the PSS of it and all its descendants (by parent,
# or by session, so that a process which lost its parent still counts);
# prints the largest sum in KiB and exits as the command did, once the rest
# of the session has gone too.
cat > "$work/peak-pss.py" <<'PY'
import os, subprocess, sys, time

def parent_and_session(pid):
    with open(f'/proc/{pid}/stat') as f:
        s = f.read()
    fields = s[s.rindex(')') + 2:].split()
    return int(fields[1]), int(fields[3])

def family(root):
    children, members = {}, {root}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            parent, session = parent_and_session(entry)
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
        if session == root:
            members.add(int(entry))
    todo = list(members)
    while todo:
        for child in children.get(todo.pop(), []):
            if child not in members:
                members.add(child)
                todo.append(child)
    return members

def pss(pid):
    try:
        with open(f'/proc/{pid}/smaps_rollup') as f:
            for line in f:
                if line.startswith('Pss:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
peak = 0
while child.poll() is None:
    peak = max(peak, sum(pss(pid) for pid in family(child.pid)))
    time.sleep(0.02)
for _ in range(250):
    if family(child.pid) == {child.pid}:
        break
    time.sleep(0.02)
print(peak)
sys.exit(child.returncode)
PY

# seconds.milliseconds of one command's wall time; fails when the command does
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || return 1
    end=$(date +%s%N)
    awk -v ns=$(( end - start )) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
# the command's peak memory in KiB; fails when the command does
peak_pss() { python3 "$work/peak-pss.py" "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) {print "n/a"} else if (NR%2) {print a[(NR+1)/2]} else {printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}}'; }
median_of() { echo ${1:-} | tr ' ' '\n' | median; }
# ratio A B [DECIMALS]: A / B, or n/a when either is missing
ratio() {
    awk -v a="$1" -v b="$2" -v d="${3:-2}" \
        'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) printf "%.*f\n", d, a / b; else print "n/a" }'
}
# verdict RATIO at-most|at-least TARGET
verdict() {
    awk -v r="$1" -v how="$2" -v t="$3" 'BEGIN {
        if (r !~ /^[0-9.]+$/) print "n/a"
        else if (how == "at-most") print (r + 0 <= t + 0 ? "met" : "missed")
        else print (r + 0 >= t + 0 ? "met" : "missed") }'
}

# The headless shell alone gets the switches lanternview gives it so that a
# browser neither phones home nor does first-run work, a fresh profile per
# run, and no sandbox as root, as lanternview runs it.
shell_switches=(--no-first-run --disable-background-networking --disable-component-update
                --disable-sync --disable-gpu)
[[ $(id -u) -eq 0 ]] && shell_switches+=(--no-sandbox)

chromium_bin="$(command -v chromium || command -v chromium-browser || true)"
wkhtml_bin="$(command -v wkhtmltopdf || true)"
declare -A label=([lanternview]="lanternview" [shell]="headless shell"
                  [qtwebengine]="lanternview engine=qtwebengine" [floor]="floor"
                  [chromium]="chromium --headless" [wkhtmltopdf]="wkhtmltopdf")
contenders=(lanternview)
[[ -n "$shell_bin" ]] && contenders+=(shell)
contenders+=(qtwebengine floor)
[[ -n "$chromium_bin" ]] && contenders+=(chromium)
[[ -n "$wkhtml_bin" ]] && contenders+=(wkhtmltopdf)

# run_one WHO [MEASURE]: converts the page once under MEASURE (wall, or
# peak_pss) and prints what it measured; fails without a PDF.
run_one() {
    local who=$1 measure=${2:-wall} out="$work/out-$1.pdf" profile="" rc=0
    rm -f "$out"
    case $who in
        shell|chromium) profile="$(mktemp -d "$work/profile.XXXXXX")" ;;
    esac
    case $who in
        lanternview) $measure "$program" cmd=savetopdf "url=$url" "toFile=$out" || rc=1 ;;
        qtwebengine) $measure "$program" cmd=savetopdf engine=qtwebengine "url=$url" "toFile=$out" || rc=1 ;;
        shell) $measure "$shell_bin" "${shell_switches[@]}" "--user-data-dir=$profile" \
                   "--print-to-pdf=$out" "$url" || rc=1 ;;
        floor) $measure "$floor" "$url" "$out" || rc=1 ;;
        chromium) $measure "$chromium_bin" --headless "${shell_switches[@]}" "--user-data-dir=$profile" \
                      "--print-to-pdf=$out" "$url" || rc=1 ;;
        wkhtmltopdf) $measure "$wkhtml_bin" -q "$url" "$out" || rc=1 ;;
    esac
    if [[ -n "$profile" ]]; then rm -rf "$profile"; fi
    [[ $rc -eq 0 && -s "$out" ]]
}

default_engine="chromium ($shell_bin)"
[[ -n "$shell_bin" ]] || default_engine="qtwebengine (no chromium-headless-shell)"
echo "single conversion of a $(stat -c %s "$work/site/page1.html")-byte page, $runs runs each, interleaved" \
     "(load average: $(cut -d' ' -f1-3 /proc/loadavg)); default engine: $default_engine"
for who in "${contenders[@]}"; do  # warms the disk cache, and stops at a contender that does not work
    run_one "$who" >/dev/null || { echo "${label[$who]} failed" >&2; exit 1; }
done
declare -A times med
for i in $(seq "$runs"); do
    for who in "${contenders[@]}"; do
        t=$(run_one "$who") || t=""
        [[ -n "$t" ]] && times[$who]+="$t "
    done
done
for who in "${contenders[@]}"; do
    med[$who]=$(median_of "${times[$who]:-}")
    printf "  %-30s median %6s s   PDF %7s bytes   (runs: %s)\n" "${label[$who]}" "${med[$who]}" \
        "$(stat -c %s "$work/out-$who.pdf" 2>/dev/null || echo n/a)" "$(echo ${times[$who]:-})"
done
if [[ -n "$shell_bin" ]]; then
    r=$(ratio "${med[lanternview]}" "${med[shell]}")
    printf "  %-30s %5s x headless shell   (target <= 1.10: %s)\n" lanternview "$r" "$(verdict "$r" at-most 1.10)"
fi
r=$(ratio "${med[qtwebengine]}" "${med[floor]}")
printf "  %-30s %5s x floor            (target <= 1.15: %s)\n" "lanternview engine=qtwebengine" "$r" "$(verdict "$r" at-most 1.15)"
for who in chromium wkhtmltopdf; do
    if [[ -n "${med[$who]:-}" && -n "$shell_bin" ]]; then
        printf "  %-30s %5s x headless shell\n" "${label[$who]}" "$(ratio "${med[$who]}" "${med[shell]}")"
    fi
done

# Batch: 50 pages in one process with parallel=4, on each engine, against one
# process per page at the rate of that engine's single median.
jobs_file="$work/jobs.txt"
: > "$jobs_file"
for i in $(seq 50); do
    printf 'http://127.0.0.1:%s/page%s.html\t%s/batch/page%s.pdf\n' "$port" "$i" "$work" "$i" >> "$jobs_file"
done
mkdir -p "$work/batch"
batch_runs=$(( runs < 5 ? runs : 5 ))
declare -A batch per_process
declare -A engine_switch=([lanternview]="" [qtwebengine]="engine=qtwebengine")
for who in lanternview qtwebengine; do
    per_process[$who]=$(ratio 1 "${med[$who]}")
done
echo "batch of 50 pages with parallel=4, $batch_runs runs per engine, interleaved"
for i in $(seq "$batch_runs"); do
    for who in lanternview qtwebengine; do
        rm -f "$work"/batch/*.pdf
        t=$(wall "$program" cmd=savetopdf ${engine_switch[$who]} "jobs=$jobs_file" parallel=4) || t=""
        written=$(find "$work/batch" -name '*.pdf' -size +0 | wc -l)
        if [[ -n "$t" && $written -eq 50 ]]; then
            batch[$who]+="$t "
        else
            echo "  ${label[$who]}: a batch failed ($written of 50 PDFs written)" >&2
        fi
    done
done
for who in lanternview qtwebengine; do
    m=$(median_of "${batch[$who]:-}")
    rate=$(ratio 50 "$m")
    gain=$(ratio "$rate" "${per_process[$who]}")
    printf "  %-30s median %6s s = %6s pages/s; one process per page: %5s pages/s; %5s x" \
        "${label[$who]}" "$m" "$rate" "${per_process[$who]}" "$gain"
    if [[ $who == lanternview ]]; then
        printf "   (target >= 5: %s)" "$(verdict "$gain" at-least 5)"
    else
        printf "   (%s x the default engine's %s pages/s)" "$(ratio "$rate" "${per_process[lanternview]}")" \
            "${per_process[lanternview]}"
    fi
    printf "   (runs: %s)\n" "$(echo ${batch[$who]:-})"
done

# Peak memory of a single conversion, in runs of their own, since sampling
# takes time.
if [[ -n "$shell_bin" ]]; then
    echo "peak memory of a single conversion (sum of PSS over the process and its descendants), $runs runs each, interleaved"
    declare -A peaks
    for i in $(seq "$runs"); do
        for who in lanternview shell; do
            kib=$(run_one "$who" peak_pss) || kib=""
            [[ -n "$kib" ]] && peaks[$who]+="$(ratio "$kib" 1024 1) "
        done
    done
    for who in lanternview shell; do
        med[pss-$who]=$(median_of "${peaks[$who]:-}")
        printf "  %-30s median %6s MiB   (runs: %s)\n" "${label[$who]}" "${med[pss-$who]}" "$(echo ${peaks[$who]:-})"
    done
    r=$(ratio "${med[pss-lanternview]}" "${med[pss-shell]}")
    printf "  %-30s %5s x headless shell   (target <= 1.10: %s)\n" lanternview "$r" "$(verdict "$r" at-most 1.10)"
else
    echo "no chromium-headless-shell, so no peak memory against it"
fi
