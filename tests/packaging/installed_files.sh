#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks every installed file: the program, the
# desktop entry, the metainfo and each icon of the hicolor theme.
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
expected="bin/tekkoro
share/applications/$id.desktop
share/icons/hicolor/scalable/apps/$id.svg
share/metainfo/$id.metainfo.xml"
for n in $sizes; do expected+=$'\n'"share/icons/hicolor/${n}x${n}/apps/$id.png"; done
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$(sort <<<"$expected")" ] || fail "installed files differ:
$(diff <(sort <<<"$expected") - <<<"$actual")"

# The program.
[ -x "$prefix/bin/tekkoro" ] || fail "bin/tekkoro is not executable"
has "$(file -b "$prefix/bin/tekkoro")" ELF executable
[ "$(stat -c %a "$prefix/bin/tekkoro")" = 755 ] || fail "bin/tekkoro mode $(stat -c %a "$prefix/bin/tekkoro")"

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
# Exec and Icon name files that the install really holds.
[ -x "$prefix/bin/$(key Exec)" ] || fail "Exec $(key Exec) is not in bin/"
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
echo "installed files ok: $(wc -l <<<"$actual") files"
