#!/usr/bin/env bash
# Start-up to the first page's title in the window caption, under Xvfb:
# Lanternview against a minimal QWebEngineView program (built here), runs
# interleaved, median of N (default 7).
#   bench/startup-caption.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-7}"
program="$build/lanternview"
[ -x "$program" ] || { echo "no $program: build the project first" >&2; exit 2; }
for tool in Xvfb xdotool cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$here/startup" -B "$work/floor" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/floor" >/dev/null
floor="$work/floor/minimal_view"

title="Bench Start Page"
cat > "$work/page.html" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><title>$title</title></head>
<body><h1>Start</h1><p>$(printf 'Text %.0s' $(seq 1 500))</p></body></html>
HTML
url="file://$work/page.html"

# Xvfb takes a free display itself and names it through a file descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(tr -d '[:space:]' <"$work/display")"
for _ in $(seq 1 100); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

export DISPLAY="$display" QT_QPA_PLATFORM=xcb
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export XDG_DATA_HOME="$work/appdata" HOME="$work/home"
mkdir -p "$HOME"

# Milliseconds from the start of the command to a window named like the page.
# Xvfb now and then refuses a client's connection right after the previous
# program ended (both programs then end at once, "could not connect to
# display"); such a start is not timed but tried again, and counted.
: > "$work/retries"
one_run() {
  local start now pid attempt
  for attempt in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    while ! xdotool search --name "^$title" >/dev/null 2>&1; do
      now=$(date +%s%N)
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
        echo "$1" >> "$work/retries"
        sleep 0.5
        continue 2
      fi
      if [ $(( (now - start) / 1000000 )) -gt 30000 ]; then
        kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; echo "timeout"; return
      fi
      sleep 0.005
    done
    now=$(date +%s%N)
    echo $(( (now - start) / 1000000 ))
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The next start waits until this one's engine processes are gone.
    for _ in $(seq 1 500); do pgrep -f QtWebEngineProcess >/dev/null || break; sleep 0.01; done
    return
  done
  echo "failed"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print int((a[NR/2]+a[NR/2+1])/2)}'; }

# One warm-up run each (page cache, fonts), not counted.
one_run "$floor" "$url" >/dev/null
one_run "$program" "url=$url" >/dev/null
: > "$work/floor.txt"; : > "$work/lv.txt"
for i in $(seq 1 "$runs"); do
  one_run "$floor" "$url" >> "$work/floor.txt"
  one_run "$program" "url=$url" >> "$work/lv.txt"
done
f=$(median < "$work/floor.txt"); l=$(median < "$work/lv.txt")
echo "runs:        $runs (interleaved)"
echo "floor:       $(tr '\n' ' ' < "$work/floor.txt")-> median $f ms"
echo "lanternview: $(tr '\n' ' ' < "$work/lv.txt")-> median $l ms"
awk -v l="$l" -v f="$f" 'BEGIN { printf "ratio:       %.2f (goal <= 1.10)\n", l / f }'
echo "starts tried again (the display refused the connection): $(wc -l < "$work/retries")"
