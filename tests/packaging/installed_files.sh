#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks every installed file: the program, the
# desktop entry, the metainfo, each icon of the hicolor theme, the manual page, the copyright
# file and the changelog, whose entries are the metainfo's release notes.
#   installed_files.sh <build dir> <project version>
set -u
build=$1
version=$2
source "$(dirname "$0")/package_lib.sh"

id=org.tekkoro.Tekkoro
sizes="16 22 24 32 48 64 128 256"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install"; }

# Exactly these files, nothing forgotten and nothing stray.
expected="games/tekkoro
share/applications/$id.desktop
share/doc/tekkoro/changelog.gz
share/doc/tekkoro/copyright
share/man/man6/tekkoro.6.gz
share/icons/hicolor/scalable/apps/$id.svg
share/metainfo/$id.metainfo.xml"
for n in $sizes; do expected+=$'\n'"share/icons/hicolor/${n}x${n}/apps/$id.png"; done
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$(sort <<<"$expected")" ] || fail "installed files differ:
$(diff <(sort <<<"$expected") - <<<"$actual")"

# The program.
[ -x "$prefix/games/tekkoro" ] || fail "games/tekkoro is not executable"
has "$(file -b "$prefix/games/tekkoro")" ELF executable
[ "$(stat -c %a "$prefix/games/tekkoro")" = 755 ] || fail "games/tekkoro mode $(stat -c %a "$prefix/games/tekkoro")"

# The desktop entry: valid, and the keys a desktop's game menu reads.
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1 || { cat "$work/dfv.log" >&2; fail "desktop-file-validate"; }
[ -s "$work/dfv.log" ] && { cat "$work/dfv.log" >&2; fail "desktop-file-validate has remarks"; }
key() { sed -n "s/^$1=//p" "$desktop"; }
while IFS='|' read -r name want; do
    [ "$(key "$name")" = "$want" ] || fail "desktop $name is '$(key "$name")', want '$want'"
done <<EOT
Type|Application
Name|Tekkoro
Name\[ja\]|ﾃｯｺﾛ
GenericName\[ja\]|リバーシ
Exec|tekkoro
Icon|$id
Terminal|false
Categories|Game;BoardGame;
StartupWMClass|tekkoro
EOT
[ -n "$(key 'Comment\[ja\]')" ] || fail "no Japanese comment"
# Exec and Icon name files that the install really holds. Exec is a bare name, found on the
# PATH that Debian gives every user (login.defs, the profile), which holds the games folder.
[ -x "$prefix/games/$(key Exec)" ] || fail "Exec $(key Exec) is not in games/"
grep -qE '^ENV_PATH[[:space:]]+PATH=(.*:)?/usr/games(:|$)' /etc/login.defs \
    || fail "a user's PATH (ENV_PATH of /etc/login.defs) holds no /usr/games"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$(key Icon).svg" ] || fail "Icon $(key Icon) not installed"

# The metainfo: valid alone and together with the desktop entry and icons it names.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" >"$work/as.log" 2>&1 \
    || { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
appstreamcli validate-tree --no-net --explain "$prefix" >"$work/tree.log" 2>&1 \
    || { cat "$work/tree.log" >&2; fail "appstreamcli validate-tree"; }
homepage=$(cache_value "$build" TEKKORO_HOMEPAGE)
screenshot=$(cache_value "$build" TEKKORO_SCREENSHOT_URL)
xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
while IFS='|' read -r query want; do
    [ "$(xpath "$query")" = "$want" ] || fail "metainfo $query is '$(xpath "$query")', want '$want'"
done <<EOT
string(/component/@type)|desktop-application
string(/component/id)|$id
string(/component/launchable[@type='desktop-id'])|$id.desktop
string(/component/releases/release[1]/@version)|$version
string(/component/name[@xml:lang='ja'])|ﾃｯｺﾛ
string(/component/provides/binary)|tekkoro
string(/component/content_rating/@type)|oars-1.1
string(/component/url[@type='homepage'])|$homepage
string(/component/screenshots/screenshot[@type='default']/image)|$screenshot
EOT
# No web address but those the build was given (by default none): no domain of anyone else's.
others=$(grep -o 'https\?://[^<" ]*' "$metainfo" | grep -vxF -e "$homepage" -e "$screenshot")
[ -z "$others" ] || fail "metainfo names addresses it was not given: $others"
grep -q '@[A-Z_]*@' "$metainfo" && fail "unfilled placeholder in the metainfo"

# The icons: each PNG has its size, a transparent corner and the red stone drawn where the
# artwork puts it (9/32 of the way in); the SVG is well-formed with a square view box.
for n in $sizes; do
    png=$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${n}x${n}" ] \
        || fail "$png is $(identify -format '%m %wx%h' "$png")"
    p=$((n * 9 / 32))
    probe=$(convert "$png" -format "%[fx:p{0,0}.a<0.1] %[fx:p{$p,$p}.r>0.8 && p{$p,$p}.g<0.2 && p{$p,$p}.a>0.9]" info:)
    [ "$probe" = "1 1" ] || fail "$png: corner transparent / red stone = $probe"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
xmllint --noout "$svg" || fail "$svg is not well-formed"
[ "$(xmllint --xpath 'local-name(/*)' "$svg")" = svg ] || fail "$svg has no svg root"
[ "$(xmllint --xpath 'string(/*/@viewBox)' "$svg")" = "0 0 32 32" ] || fail "$svg view box"
[ "$(xmllint --xpath 'count(/*/*)' "$svg")" -gt 4 ] || fail "$svg draws next to nothing"
# The licence as Debian's machine-readable copyright file: the same text, its holder named.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
copyright=$prefix/share/doc/tekkoro/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not machine-readable: $(head -1 "$copyright")"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
[ -n "$holder" ] || fail "LICENSE names no holder"
grep -qx "Copyright: $holder" "$copyright" || fail "copyright does not name $holder"
grep -qx 'License: MIT' "$copyright" || fail "copyright names no MIT licence"
diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./') \
    <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //') >"$work/licence.diff" \
    || { cat "$work/licence.diff" >&2; fail "the copyright file's licence is not LICENSE's"; }

# The changelog, compressed without a time stamp, and the same releases in the metainfo: each
# version, its date and its items.
changelog=$prefix/share/doc/tekkoro/changelog.gz
[ "$(file -b "$changelog" | grep -c 'last modified')" = 0 ] || fail "changelog.gz carries a time stamp"
cmp -s <(gzip -dc "$changelog") "$source_dir/packaging/debian/changelog" || fail "changelog.gz is not the changelog"
from_changelog=$(gzip -dc "$changelog" | awk '
    /^tekkoro \(/ { v = substr($2, 2, length($2) - 2) }
    /^  \* / { if (item != "") print v "|" item; item = substr($0, 5) }
    /^    / { sub(/^ +/, ""); item = item " " $0 }
    /^ -- / { if (item != "") print v "|" item; item = ""
              split($0, w, ">  "); cmd = "date -u -d \"" w[2] "\" +%F"; cmd | getline d; close(cmd)
              print v "|date " d }')
from_metainfo=$(xmllint --xpath '//release' "$metainfo" | awk '
    { while (match($0, /<release version="[^"]*" date="[^"]*"|<li>[^<]*<\/li>/)) {
          t = substr($0, RSTART, RLENGTH); $0 = substr($0, RSTART + RLENGTH)
          if (t ~ /^<release/) { split(t, q, "\""); if (v != "") print v "|date " d; v = q[2]; d = q[4] }
          else { gsub(/<\/?li>/, "", t); gsub(/&amp;/, "\\&", t); gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); print v "|" t } } }
    END { if (v != "") print v "|date " d }')
[ -n "$from_changelog" ] && [ "$from_changelog" = "$from_metainfo" ] || fail "the metainfo's releases are not the changelog's:
$(diff <(echo "$from_changelog") <(echo "$from_metainfo"))"
[ "$(head -1 <<<"$from_changelog" | cut -d'|' -f1)" = "$version" ] || fail "the changelog's newest release is not $version"

# The manual page, section 6, compressed without a time stamp, read by man without a warning.
man=$prefix/share/man/man6/tekkoro.6.gz
[ "$(file -b "$man" | grep -c 'last modified')" = 0 ] || fail "tekkoro.6.gz carries a time stamp"
gzip -dc "$man" | grep -q '^\.TH TEKKORO 6 ' || fail "the manual page is not tekkoro(6)"
gzip -dc "$man" | grep -qF "Tekkoro $version" || fail "the manual page does not name version $version"
if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" \
        >/dev/null 2>"$work/man.log" || { cat "$work/man.log" >&2; fail "man cannot read tekkoro.6"; }
    [ -s "$work/man.log" ] && { cat "$work/man.log" >&2; fail "man warns about tekkoro.6"; }
fi

echo "installed files ok: $(wc -l <<<"$actual") files"
