#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the Debian package and reads it back: its control fields and dependencies, its file
# list, and its post-install step, which is run against a stand-in setcap in every case.
#   debian_package.sh <build dir> <project version>
set -u
build=$1
version=$2
source "$(dirname "$0")/package_lib.sh"

id=org.tekkoro.Tekkoro
deb=$(build_deb "$build") || exit 1
[ "$(basename "$deb")" = "tekkoro_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "package file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
while IFS='|' read -r name want; do
    [ "$(field "$name")" = "$want" ] || fail "control $name is '$(field "$name")', want '$want'"
done <<EOT
Package|tekkoro
Version|$version
Section|games
Priority|optional
Architecture|$(dpkg --print-architecture)
EOT
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)'"
# The package speaks for the project only as it was configured: by default no home page, and
# the maintainer of a locally built package.
[ "$(field Maintainer)" = "$(cache_value "$build" TEKKORO_MAINTAINER)" ] \
    || fail "Maintainer '$(field Maintainer)' is not the configured one"
[ "$(field Homepage)" = "$(cache_value "$build" TEKKORO_HOMEPAGE)" ] \
    || fail "Homepage '$(field Homepage)' is not the configured one"
dpkg-deb -I "$deb" | grep -q '^ Description: .\+' || fail "no description"

# Depends: the Qt 6 libraries the program links, the platform plugins, the Japanese font and
# setcap; each one satisfied by what this Debian machine has installed.
depends=$(field Depends)
echo "Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
want="libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-ipafont-gothic libcap2-bin libc6
libavahi-client3 libavahi-common3"
program=$build/src/program/tekkoro
readelf -d "$program" | grep -q 'NEEDED.*libQt6Network' && want+=" libqt6network6"
for p in $want; do grep -qx -- "$p" <<<"$names" || fail "Depends lacks $p"; done
while IFS= read -r dep; do
    dep=$(sed 's/^ *//; s/ *$//' <<<"$dep")
    name=${dep%% *}
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null)" = installed ] \
        || fail "dependency $name is not a package installed here"
    installed=$(dpkg-query -W -f='${Version}' "$name")
    if [[ "$dep" =~ \((.+)\ (.+)\) ]]; then
        dpkg --compare-versions "$installed" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" \
            || fail "installed $name $installed does not satisfy $dep"
    fi
done < <(tr ',' '\n' <<<"$depends")

# Recommends: the DNS-SD daemon and NAME.local names, without which nothing is found on the
# network; recommended, not required, because the game plays without them.
recommends=$(field Recommends)
echo "Recommends: $recommends"
[ "$(tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/ .*//' | sort | tr '\n' ' ')" \
    = "avahi-daemon libnss-mdns " ] || fail "Recommends is '$recommends'"
for p in avahi-daemon libnss-mdns; do
    grep -qx -- "$p" <<<"$names" && fail "$p is a dependency, not a recommendation"
done
readelf -d "$program" | grep -q 'NEEDED.*libavahi-client' || fail "the program does not link libavahi-client"

# The files, all under /usr, owned by root, the program executable and stripped.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
expected="./usr/games/tekkoro
./usr/share/applications/$id.desktop
./usr/share/doc/tekkoro/changelog.gz
./usr/share/doc/tekkoro/copyright
./usr/share/man/man6/tekkoro.6.gz
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/metainfo/$id.metainfo.xml"
for n in 16 22 24 32 48 64 128 256; do expected+=$'\n'"./usr/share/icons/hicolor/${n}x${n}/apps/$id.png"; done
[ "$files" = "$(sort <<<"$expected")" ] || fail "package files differ:
$(diff <(sort <<<"$expected") - <<<"$files")"
awk '$2 != "root/root" {bad=1; print} END {exit bad}' <<<"$listing" >&2 || fail "files not owned by root"
grep -q '^-rwxr-xr-x .* \./usr/games/tekkoro$' <<<"$listing" || fail "usr/games/tekkoro mode"
dpkg-deb -x "$deb" "$work/root"
has "$(file -b "$work/root/usr/games/tekkoro")" ELF ", stripped"
# Hardened as Debian builds its packages: hardening-check says yes to each protection. (The
# sanitizer build goes without: it checks other things.)
if [ "$(sed -n 's/^TEKKORO_HARDENING:BOOL=//p' "$build/CMakeCache.txt")" = OFF ]; then
    echo "hardening: off in this build"
else
    hardening-check "$work/root/usr/games/tekkoro" >"$work/hardening.log" 2>&1
    cat "$work/hardening.log"
    for protection in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
        "Read-only relocations" "Immediate binding"; do
        grep -q "^ $protection: yes" "$work/hardening.log" || fail "hardening-check: $protection is not yes"
    done
    # Stack clash probes show only in a function whose frame passes a page; where none does,
    # hardening-check cannot tell, and every source of the program must be built with them.
    if ! grep -q "^ Stack clash protection: yes" "$work/hardening.log"; then
        grep -q "^ Stack clash protection: unknown, no -fstack-clash-protection instructions found" \
            "$work/hardening.log" || fail "hardening-check: stack clash protection is not yes"
        sources=$(grep -c '"file": ".*/src/[^"]*\.cpp"' "$build/compile_commands.json")
        probed=$(grep '"file": ".*/src/[^"]*\.cpp"' -B2 "$build/compile_commands.json" | grep -c -- '-fstack-clash-protection')
        [ "$sources" -gt 0 ] && [ "$probed" = "$sources" ] \
            || fail "stack clash protection: $probed of $sources sources built with it"
        echo "stack clash protection: no frame passes a page; all $sources sources are built with it"
    fi
    # Control flow: the program carries the IBT and SHSTK note when everything linked into it
    # does. Every object of ours must; the C library's start files carry it on some systems only.
    objects=$(find "$build/src" -name '*.o' -path '*CMakeFiles*' | wc -l)
    marked=0
    for o in $(find "$build/src" -name '*.o' -path '*CMakeFiles*'); do
        readelf -n "$o" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK' && marked=$((marked + 1))
    done
    [ "$objects" -gt 0 ] && [ "$marked" = "$objects" ] || fail "control flow: $marked of $objects objects carry IBT and SHSTK"
    start=$(${CXX:-g++} -print-file-name=Scrt1.o)
    if readelf -n "$start" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
        grep -q "^ Control flow integrity: yes" "$work/hardening.log" || fail "hardening-check: control flow integrity is not yes"
    else
        echo "control flow: all $objects objects carry IBT and SHSTK; this system's start files ($start) do not"
    fi
fi

# The post-install step.
dpkg-deb -e "$deb" "$work/control"
postinst=$work/control/postinst
[ "$(stat -c %a "$postinst")" = 755 ] || fail "postinst mode $(stat -c %a "$postinst")"
sh -n "$postinst" || fail "postinst syntax"
head -1 "$postinst" | grep -qx '#!/bin/sh' || fail "postinst interpreter"
[ ! -e "$work/control/prerm" ] && [ ! -e "$work/control/postrm" ] || fail "unexpected removal scripts"

# A stand-in setcap records its arguments and exits with $SETCAP_EXIT.
mkdir "$work/bin"
cat >"$work/bin/setcap" <<'EOT'
#!/bin/sh
echo "$*" >>"$SETCAP_LOG"
exit "${SETCAP_EXIT:-0}"
EOT
chmod +x "$work/bin/setcap"
granted="cap_net_bind_service=+ep $work/root/usr/games/tekkoro"
# case | argument | setcap on PATH | setcap exit | setcap call expected | note expected
while IFS='|' read -r name arg on_path code call note; do
    : >"$work/setcap.log"
    path=/nonexistent
    [ "$on_path" = yes ] && path=$work/bin
    env -i PATH="$path" DPKG_ROOT="$work/root" SETCAP_LOG="$work/setcap.log" SETCAP_EXIT="$code" \
        /bin/sh "$postinst" $arg 2>"$work/note" >/dev/null
    rc=$?
    [ $rc = 0 ] || fail "$name: postinst exit $rc ($(cat "$work/note"))"
    if [ "$call" = yes ]; then
        [ "$(cat "$work/setcap.log")" = "$granted" ] || fail "$name: setcap called with '$(cat "$work/setcap.log")'"
    else
        [ ! -s "$work/setcap.log" ] || fail "$name: setcap called: $(cat "$work/setcap.log")"
    fi
    case $note in
    none) [ ! -s "$work/note" ] || fail "$name: unexpected note: $(cat "$work/note")" ;;
    *) grep -qF "$note" "$work/note" || fail "$name: note lacks '$note': $(cat "$work/note")" ;;
    esac
    echo "postinst $name: ok"
done <<EOT
configure grants the capability|configure 3.49.0|yes|0|yes|none
first configure|configure|yes|0|yes|none
setcap fails, install goes on|configure|yes|1|yes|$work/root/usr/games/tekkoro
setcap missing, install goes on|configure|no|0|no|libcap2-bin
abort-upgrade leaves it alone|abort-upgrade 3.49.0|yes|0|no|none
abort-remove leaves it alone|abort-remove|yes|0|no|none
EOT
echo "package ok: $(basename "$deb")"
