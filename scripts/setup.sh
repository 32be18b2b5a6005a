#!/usr/bin/env bash
# Installs every Debian package Lanternview needs to build, run and test.
# Idempotent: packages already present are left alone, and nothing is
# fetched when all of them are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libqt6opengl6-dev
  # conversions on the distribution's maintained Chromium
  chromium-headless-shell
  qt6-qpa-plugins libgl1-mesa-dev
  # Qt's own dialogs (file, print, message boxes) in German
  qt6-translations-l10n
  # the program's own translations (lupdate, lrelease) and the check of
  # its texts (scripts/check-ui-texts)
  qt6-l10n-tools python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox poppler-utils fonts-dejavu-core fonts-symbola
  # the Debian package (cpack -G DEB) and its checks
  dpkg-dev file gzip librsvg2-bin groff-base man-db
  lintian desktop-file-utils appstream
  # fuzz targets and sanitizer builds
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
