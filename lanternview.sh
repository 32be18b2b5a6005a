#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 or 13 machine, builds, and starts
# Lanternview with the given arguments, e.g.
#   ./lanternview.sh
#   ./lanternview.sh cmd=savetopdf url=https://example.org toFile=/tmp/out.pdf
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/scripts/setup.sh" >&2
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$here/build" -j"$(nproc)" --target lanternview >&2
exec "$here/build/lanternview" "$@"
