#!/bin/bash
# SPDX-License-Identifier: MIT
# The lab itself gives the tests what they count on: each computer has its own name, knows the
# others only as NAME.local (a plain name fails, as on a home network without DNS), sees the
# services the others publish, and nothing of another lab; `down` leaves nothing behind.
#   lab_check.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../x_session.sh"
unset DBUS_SYSTEM_BUS_ADDRESS
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the computers of the home network need root"; exit 77; }
unshare --net true 2>/dev/null || { echo "SKIP: this machine gives no network namespaces"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    "$here/lab" "$work/one" down
    "$here/lab" "$work/two" down
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
one() { "$here/lab" "$work/one" "$@"; }
two() { "$here/lab" "$work/two" "$@"; }

one up 3 >"$work/one.out" || fail "three computers did not come up"
two up 2 >"$work/two.out" || fail "a second lab beside the first did not come up"
grep -qx 'charlie 10.77.0.13 charlie.local' "$work/one.out" || fail "up said: $(cat "$work/one.out")"
tag=$(cat "$work/one/tag")
for h in alpha bravo charlie; do
    [ "$(one run $h hostname)" = $h ] || fail "$h is called $(one run $h hostname)"
done
declare -A address=([alpha]=10.77.0.11 [bravo]=10.77.0.12 [charlie]=10.77.0.13)
for pair in alpha:bravo bravo:alpha alpha:charlie charlie:bravo; do
    from=${pair%:*} to=${pair#*:}
    got=$(one run "$from" getent hosts "$to.local")
    [ "$got" = "${address[$to]}      $to.local" ] || fail "$from finds $to.local as '$got'"
    one run "$from" getent hosts "$to" >/dev/null && fail "$from finds the plain name $to"
    grep -q "$to" <(one run "$from" cat /etc/hosts) && fail "$from's hosts file names $to"
done
one run alpha getent hosts alpha >/dev/null || fail "alpha does not know its own plain name"

# A service published on bravo is seen, with its address, port and text, on alpha, and not in
# the other lab, whose computers have the same names.
one run bravo avahi-publish -s "check on bravo" _tekkoro-check._udp 4000 "player=bravo" \
    >"$work/publish.out" 2>&1 &
pids+=($!)
seen() { "$here/lab" "$work/$1" run alpha avahi-browse -rtp _tekkoro-check._udp 2>/dev/null \
    | grep '^=' | grep -F ';bravo.local;10.77.0.12;4000;"player=bravo"'; }
wait_until 60 seen one >/dev/null || fail "alpha does not see bravo's service: $(cat "$work/publish.out")"
two run bravo avahi-publish -s otherlab _tekkoro-other._udp 4001 >/dev/null 2>&1 &
pids+=($!)
wait_until 60 sh -c "'$here/lab' '$work/two' run alpha avahi-browse -tp _tekkoro-other._udp | grep -q ';otherlab;'" \
    || fail "the second lab's alpha does not see its own bravo"
seen two && fail "the second lab sees the first lab's service"
one run alpha avahi-browse -tp _tekkoro-other._udp | grep -q otherlab \
    && fail "the first lab sees the second lab's service"
# The machine itself is not on the lab's network.
ip -o address | grep -q '10\.77\.0\.' && fail "the machine has an address of the lab"

one down
[ -e "$work/one" ] && fail "down leaves $work/one"
ip netns list | grep -q "^$tag-" && fail "down leaves namespaces: $(ip netns list | grep "^$tag-")"
[ "$(two run bravo hostname)" = bravo ] || fail "down of one lab took the other with it"
echo "PASS: three computers know each other as NAME.local only and see each other's services;" \
    "a second lab beside them sees none of it; down leaves nothing"
