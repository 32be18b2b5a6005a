#!/usr/bin/env bash
# The desktop files of the package, checked with Debian's own validators:
# desktop entry, AppStream metainfo, manual page, icons, and the start script
# the desktop entry runs.
#   DesktopFilesTest.sh <source packaging folder> <built packaging folder>
set -uo pipefail
src=$1
built=$2
readme="$src/../README.md"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)" >&2; exit 1; }; }
for tool in desktop-file-validate appstreamcli groff man file; do need "$tool"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Desktop entry: the validator says nothing, and the entries the menu and the
# file manager rely on are there.
desktop="$src/lanternview.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for line in 'Name=Lanternview' 'GenericName=Web Browser' 'GenericName[de]=Webbrowser' \
            'Categories=Network;WebBrowser;' 'MimeType=text/html;application/xhtml+xml;' \
            'Icon=lanternview' 'Type=Application'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -q '^Comment=' "$desktop" || fail "desktop entry lacks Comment"
grep -q '^Comment\[de\]=' "$desktop" || fail "desktop entry lacks Comment[de]"

# The Exec line, expanded as a launcher does (the file is one argument),
# gives the program exactly one url= parameter, whatever the name holds.
mkdir -p "$work/bin"
cp "$src/lanternview-open" "$work/bin/"
cat > "$work/bin/lanternview" <<'SH'
#!/bin/sh
for a in "$@"; do printf '<%s>\n' "$a"; done
SH
chmod +x "$work/bin/lanternview" "$work/bin/lanternview-open"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a exec_words <<<"$exec_line"
[ "${#exec_words[@]}" -eq 2 ] && [ "${exec_words[1]}" = "%u" ] \
  || fail "Exec is not '<start script> %u': $exec_line"
[ "${exec_words[0]}" = /usr/lib/lanternview/lanternview-open ] || fail "Exec runs ${exec_words[0]}"
# Each case: what the desktop hands over, what the program must get. An
# absolute path becomes a file: address (a blank would make it search text).
cases=(
  '/home/anna/Neue Seite.html'         'url=file:///home/anna/Neue%20Seite.html'
  '/tmp/Übersicht – ß.xhtml'           'url=file:///tmp/%C3%9Cbersicht%20%E2%80%93%20%C3%9F.xhtml'
  '/tmp/100%;$(touch injected)*|&.htm' 'url=file:///tmp/100%25%3B%24%28touch%20injected%29%2A%7C%26.htm'
  '/tmp/a=b:c.html'                    'url=file:///tmp/a%3Db%3Ac.html'
  'file:///tmp/Neue%20Seite.html'      'url=file:///tmp/Neue%20Seite.html'
  'https://example.org/a b?x=1&y="2"'  'url=https://example.org/a b?x=1&y="2"'
  'cmd=savetopdf'                      'url=cmd=savetopdf'
  '-toFile:/tmp/x.pdf'                 'url=-toFile:/tmp/x.pdf'
  '--version'                          'url=--version'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  got=$(cd "$work" && "$work/bin/lanternview-open" "${cases[i]}")
  [ "$got" = "<${cases[i + 1]}>" ] || fail "start script gave '$got' for '${cases[i]}'"
done
got=$("$work/bin/lanternview-open" $'/tmp/line\nbreak.html')
[ "$got" = '<url=file:///tmp/line%0Abreak.html>' ] || fail "start script gave '$got' for a line break"
[ ! -e "$work/injected" ] || fail "the start script ran part of a name"
got=$("$work/bin/lanternview-open")
[ -z "$got" ] || fail "without a file the start script passed '$got'"

# AppStream metainfo: no errors and no warnings offline.
metainfo="$built/io.github.lanternview.Lanternview.metainfo.xml"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q '<summary xml:lang="de">' "$metainfo" || fail "metainfo has no German summary"
grep -q '<p xml:lang="de">' "$metainfo" || fail "metainfo has no German description"
grep -q '<launchable type="desktop-id">lanternview.desktop</launchable>' "$metainfo" \
  || fail "metainfo does not name the desktop entry"
grep -q '<image>.*/docs/screenshot.png</image>' "$metainfo" || fail "metainfo has no screenshot"

# Manual page: groff and man render it without a single warning.
page="$built/lanternview.1"
out=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1)
[ -z "$out" ] || fail "groff -ww: $out"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || fail "man -l: $(cat "$work/man.err")"
for word in NAME SYNOPSIS PARAMETERS CONVERSION 'EXIT STATUS' FILES ENVIRONMENT \
            Blocklist.htm StartPage.html StartPage-Template.html /etc/lanternview \
            QTWEBENGINE_CHROMIUM_FLAGS QTWEBENGINE_DISABLE_SANDBOX XDG_DATA_HOME \
            --version; do
  grep -qF -- "$word" <<<"$text" || fail "manual page does not mention $word"
done
# Every parameter of the README's table is in the manual page too.
while IFS= read -r name; do
  grep -qF -- "$name=" <<<"$text" || fail "manual page lacks the parameter $name (README has it)"
done < <(sed -n 's/^| `\([A-Za-z]*\)=.*/\1/p' "$readme" | sort -u)
# And every exit code of the README's table.
while IFS= read -r code; do
  grep -qE "^ {7}$code( |\$)" <<<"$text" || fail "manual page lacks exit code $code (README has it)"
done < <(sed -n 's/^| \([0-9]\) |.*/\1/p' "$readme" | sort -u)

# Icons: the SVG and PNGs of the sizes their folders name.
grep -q '<svg' "$src/lanternview.svg" || fail "lanternview.svg is no SVG"
for size in 48 128; do
  png="$built/icons/${size}x${size}/lanternview.png"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "desktop entry, metainfo, manual page, icons: all checks passed"
