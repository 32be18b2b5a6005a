#!/usr/bin/env bash
# Builds the Debian package, checks it, installs it on this machine, uses the
# installed program, reinstalls it over an administrator's edit of the block
# list, and purges it again.
#   DebTest.sh <build folder> <version>
# It changes the system, so it runs only as root and exits 77 (skipped)
# otherwise, and also when a lanternview package is already installed: that
# installation is not the test's to replace.
set -uo pipefail
build=$1
version=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root (CI runs this test as root)"
  exit 77
fi
if dpkg-query -W -f='${Status}' lanternview 2>/dev/null | grep -qv 'not-installed'; then
  echo "skipped: a lanternview package is installed on this machine already"
  exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man apt-get pdftotext; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# A failure that makes the following steps meaningless.
stop() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
# apt reads the package file as its own unprivileged user.
chmod 755 "$work"
installed_by_us=0
cleanup() {
  if [ "$installed_by_us" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q lanternview </dev/null >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

# --- Build ---------------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; stop "cpack failed"; }
deb="$work/cpack/lanternview_${version}_amd64.deb"
[ -f "$deb" ] || { ls -l "$work/cpack" >&2; stop "no $deb"; }
echo "built $(basename "$deb"): $(du -h "$deb" | cut -f1)"

# --- Metadata and contents -----------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lanternview ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), CMakeLists.txt says $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = web ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Not a pipe into head: with pipefail, dpkg-deb ended by SIGPIPE would fail it.
[ -n "$(field Description | sed -n 1p)" ] || fail "no Description"
depends=$(field Depends)
dep_names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
# Qt Core's package is the one that holds the library on this machine:
# libqt6core6 on Debian 12, libqt6core6t64 since the 64-bit time_t change.
qtcore_lib=$(ldd "$build/lanternview" | awk '$1 == "libQt6Core.so.6" { print $3 }')
qtcore_pkg=
[ -n "$qtcore_lib" ] && qtcore_pkg=$(dpkg-query -S "$(readlink -f "$qtcore_lib")" 2>/dev/null | sed -n '1s/[:,].*//p')
case "$qtcore_pkg" in
  libqt6core6 | libqt6core6t64) ;;
  *) fail "no Debian package of Qt Core holds $qtcore_lib (found: '$qtcore_pkg')"; qtcore_pkg=libqt6core6 ;;
esac
for dep in libqt6webenginecore6-bin libqt6webenginecore6 libqt6widgets6 "$qtcore_pkg" libc6 libstdc++6; do
  grep -qxF "$dep" <<<"$dep_names" || fail "Depends lacks $dep: $depends"
done
# Conversions prefer the distribution's maintained headless Chromium.
recommends=$(field Recommends)
grep -qxF chromium-headless-shell <<<"$(tr ',' '\n' <<<"$recommends" | sed -e 's/^ *//' -e 's/[ (].*//')" \
  || fail "Recommends lacks chromium-headless-shell: $recommends"
dpkg-deb -c "$deb" >"$work/contents"
has() { grep -qE "$1" "$work/contents" || fail "package lacks $2"; }
has '^-rwxr-xr-x root/root .* \./usr/lib/lanternview/lanternview$' "the program"
has '^-rwxr-xr-x root/root .* \./usr/lib/lanternview/lanternview-open$' "the start script"
has '^l.* \./usr/bin/lanternview -> \.\./lib/lanternview/lanternview$' "the /usr/bin link"
has '^l.* \./usr/lib/lanternview/libs/Blocklist\.htm -> /etc/lanternview/Blocklist\.htm$' "the block list link"
has '^l.* \./usr/lib/lanternview/libs/StartPage-Template\.html -> /etc/lanternview/StartPage-Template\.html$' "the template link"
has '^-rw-r--r-- .* \./etc/lanternview/Blocklist\.htm$' "the block list"
has '^-rw-r--r-- .* \./etc/lanternview/StartPage-Template\.html$' "the start page template"
has ' \./usr/share/applications/lanternview\.desktop$' "the desktop entry"
has ' \./usr/share/metainfo/io\.github\.lanternview\.Lanternview\.metainfo\.xml$' "the metainfo"
has ' \./usr/share/icons/hicolor/scalable/apps/lanternview\.svg$' "the SVG icon"
has ' \./usr/share/icons/hicolor/48x48/apps/lanternview\.png$' "the 48 px icon"
has ' \./usr/share/icons/hicolor/128x128/apps/lanternview\.png$' "the 128 px icon"
has ' \./usr/share/man/man1/lanternview\.1\.gz$' "the manual page"
has ' \./usr/share/doc/lanternview/copyright$' "the copyright file"
if grep -vE ' \./(usr/(lib/lanternview|bin|share)|etc/lanternview)(/|$)|^d.* \./(usr|usr/lib|etc)?/?$' "$work/contents" | grep .; then
  fail "files outside the package's folders (above)"
fi
dpkg-deb -e "$deb" "$work/control"
[ "$(sort "$work/control/conffiles")" = "$(printf '%s\n' /etc/lanternview/Blocklist.htm /etc/lanternview/StartPage-Template.html)" ] \
  || fail "conffiles: $(cat "$work/control/conffiles")"

# --- Debian's checkers ---------------------------------------------------
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1
lintian_rc=$?
sed 's/^/lintian: /' "$work/lintian.log"
[ "$lintian_rc" -eq 0 ] || fail "lintian reports errors"
dpkg-deb -x "$deb" "$work/root"
out=$(desktop-file-validate "$work/root/usr/share/applications/lanternview.desktop" 2>&1) \
  || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net \
  "$work/root/usr/share/metainfo/io.github.lanternview.Lanternview.metainfo.xml" 2>&1) \
  || fail "appstreamcli validate: $out"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$work/root/usr/share/man/man1/lanternview.1.gz" \
  >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || fail "man -l: $(cat "$work/man.err")"

# --- Install -------------------------------------------------------------
installed_by_us=1
apt-get install -y -q --no-install-recommends "$deb" </dev/null >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; stop "apt-get install failed"; }
[ "$(dpkg-query -W -f='${Status} ${Version}' lanternview)" = "install ok installed $version" ] \
  || stop "not installed: $(dpkg-query -W -f='${Status} ${Version}' lanternview)"
[ "$(readlink -f /usr/bin/lanternview)" = /usr/lib/lanternview/lanternview ] \
  || fail "/usr/bin/lanternview leads to $(readlink -f /usr/bin/lanternview)"

# The installed program, in a home of its own, without a display; Chromium's
# sandbox cannot run as root. Any host name resolves to loopback only.
mkdir -p "$work/home"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/home/data" LANG=C.UTF-8 \
    QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS='--host-resolver-rules="MAP * 127.0.0.1"' \
    timeout 300 "$@"
}
version_out=$(run /usr/bin/lanternview --version 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "lanternview --version ended with $rc: $version_out"
grep -qx "Lanternview $version" <<<"$(head -1 <<<"$version_out")" \
  || fail "--version says '$(head -1 <<<"$version_out")', expected 'Lanternview $version'"

# The policy folder ships empty, and the example is a policy the program reads
# (taken from the package itself: images may leave /usr/share/doc out).
[ -d /etc/lanternview/policies/managed ] && [ -z "$(ls -A /etc/lanternview/policies/managed)" ] \
  || fail "/etc/lanternview/policies/managed is missing or not empty"
mkdir -p "$work/policies"
cp "$work/root/usr/share/doc/lanternview/examples/policy-example.json" "$work/policies/10-example.json" \
  || fail "the package has no policy example"
policy_out=$(run env LANTERNVIEW_POLICY_DIR="$work/policies" /usr/bin/lanternview online=0 2>&1)
rc=$?
{ [ "$rc" -eq 2 ] && grep -q "online is locked to 1" <<<"$policy_out"; } \
  || fail "the example policy: exit $rc: $policy_out"

# A local page with blanks and non-ASCII characters in its path, opened the
# way the desktop does: the Exec line of the installed desktop entry with the
# file as one argument, once as a path and once as a file: address.
pages="$work/Seiten mit Lücken"
mkdir -p "$pages"
page="$pages/Übersicht – Grüße.html"
printf '%s\n' '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Paket</title></head>' \
  '<body><h1>Paketprobe 2718</h1><p>Grüße vom installierten Programm</p></body></html>' >"$page"
page_uri="file://$(sed -e 's/ /%20/g' -e 's/Ü/%C3%9C/g' -e 's/ü/%C3%BC/g' -e 's/ß/%C3%9F/g' \
                       -e 's/–/%E2%80%93/g' <<<"$page")"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/lanternview.desktop)
read -r -a exec_words <<<"$exec_line"
n=0
for target in "$page" "$page_uri"; do
  n=$((n + 1))
  words=()
  for w in "${exec_words[@]}"; do
    if [ "$w" = "%u" ]; then words+=("$target"); else words+=("$w"); fi
  done
  pdf="$work/Ausgabe $n.pdf"
  out=$(run "${words[@]}" cmd=savetopdf "toFile=$pdf" 2>&1)
  rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "conversion of $target through the desktop entry ended with $rc: $out"
    continue
  fi
  text=$(pdftotext "$pdf" - 2>&1)
  grep -q 'Paketprobe 2718' <<<"$text" && grep -q 'Grüße vom installierten Programm' <<<"$text" \
    || fail "the PDF of $target lacks the page's text: $text"
done

# The block list the program reads is the one in /etc: an administrator's
# entry refuses the host.
printf '127.0.0.1 admin-blocked.test\n' >>/etc/lanternview/Blocklist.htm
out=$(run /usr/bin/lanternview cmd=savetopdf url=http://admin-blocked.test/ "toFile=$work/blocked.pdf" 2>&1)
rc=$?
[ "$rc" -eq 4 ] && grep -qi '403\|block' <<<"$out" \
  || fail "a host the administrator listed was not refused (exit $rc): $out"
[ ! -e "$work/blocked.pdf" ] || fail "a PDF of a refused page was written"

# --- Reinstall: the administrator's edit stays ----------------------------
apt-get install -y -q --reinstall --no-install-recommends "$deb" </dev/null >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; stop "apt-get install --reinstall failed"; }
grep -qx '127.0.0.1 admin-blocked.test' /etc/lanternview/Blocklist.htm \
  || fail "reinstalling the package lost the administrator's block list entry"
grep -qx '127.0.0.1 admin-blocked.test' /usr/lib/lanternview/libs/Blocklist.htm \
  || fail "the program's libs/Blocklist.htm no longer shows the administrator's list"

# --- Purge: nothing of it is left ------------------------------------------
dpkg-query -L lanternview >"$work/files"
apt-get purge -y -q lanternview </dev/null >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; stop "apt-get purge failed"; }
installed_by_us=0
dpkg-query -W lanternview >/dev/null 2>&1 && fail "dpkg still knows lanternview: $(dpkg-query -W -f='${Status}' lanternview)"
while IFS= read -r path; do
  if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then
    fail "left behind: $path"
  fi
done <"$work/files"
for dir in /etc/lanternview /usr/lib/lanternview /usr/share/doc/lanternview; do
  [ ! -e "$dir" ] || fail "left behind: $dir ($(find "$dir" | head -5 | tr '\n' ' '))"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "package built, checked, installed, used, reinstalled and purged: all checks passed"
