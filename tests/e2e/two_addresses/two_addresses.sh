#!/bin/bash
# SPDX-License-Identifier: MIT
# A challenged computer with two addresses answers from the one its name does not resolve to:
# the reply is dropped, and the challenger says so once on standard error however many copies
# come. With both addresses in its name the same reply begins the match. Two computers of their
# own: network namespaces joined by a veth pair.
#   two_addresses.sh <peer_tool>
set -u
. "$(dirname "$0")/../netns.sh"
. "$(dirname "$0")/../x_session.sh" # wait_until
tool=$1
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: network namespaces need root"; exit $skip; }
command -v ip >/dev/null || { echo "SKIP: ip is missing"; exit $skip; }
[ -x "$tool" ] || { echo "FAIL: $tool is not built"; exit 1; }

tag=$$
ns=("tra$tag" "trb$tag")
work=$(mktemp -d)
cleanup() {
    netns_remove "${ns[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*; do [ -s "$f" ] && { echo "== $f"; cat "$f"; } >&2; done
    exit 1
}

netns_pair "${ns[0]}" "${ns[1]}" "ra$tag" "rb$tag" || fail "the two networks"
ip -n "${ns[0]}" addr add 10.78.0.1/24 dev "ra$tag"
# BRAVO's second address: the one it answers from.
ip -n "${ns[1]}" addr add 10.78.0.2/24 dev "rb$tag"
ip -n "${ns[1]}" addr add 10.78.0.3/24 dev "rb$tag"

# run <BRAVO's addresses in ALPHA's hosts file...>: ALPHA challenges, BRAVO accepts from .3
run() {
    printf '127.0.0.1 localhost\n' >"/etc/netns/${ns[0]}/hosts"
    for a in "$@"; do printf '%s BRAVO\n' "$a" >>"/etc/netns/${ns[0]}/hosts"; done
    # BRAVO hears the challenge before it replies.
    rm -f "$work/heard"
    ip netns exec "${ns[1]}" python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 1002))
print("listening", flush=True)
while b"CHALLENGER" not in s.recv(65536):
    pass
print("CHALLENGER", flush=True)' >"$work/heard" 2>&1 &
    local listener=$!
    wait_until 20 grep -q listening "$work/heard" || fail "BRAVO does not listen"
    ip netns exec "${ns[0]}" "$tool" challenge ALPHA BRAVO 4 >"$work/out" 2>"$work/err" &
    local challenger=$!
    wait_until 20 grep -q CHALLENGER "$work/heard" || { kill "$listener"; fail "BRAVO heard no challenge"; }
    wait "$listener"
    ip netns exec "${ns[1]}" "$tool" send 10.78.0.3 1001 10.78.0.1 1002 \
        'RESPONSE,ALPHA,BRAVO,1,1,1,' 5 || fail "BRAVO could not send"
    wait "$challenger" || fail "the challenger failed"
}

run 10.78.0.2
grep -q '^player type [45]$' "$work/out" && fail "a reply from an address not BRAVO's began a match"
lines=$(grep -c . "$work/err")
[ "$lines" = 1 ] || fail "$lines lines on standard error, expected one"
for word in RESPONSE BRAVO 10.78.0.3 10.78.0.2; do
    grep -q "$word" "$work/err" || fail "the line does not name $word"
done
echo "refused, and told: $(cat "$work/err")"

run 10.78.0.2 10.78.0.3
grep -q '^player type 5$' "$work/out" || fail "with both addresses in its name: $(cat "$work/out")"
[ -s "$work/err" ] && fail "a taken reply was told as refused"
echo "PASS: refused once with a line naming both sides; taken with both addresses in the name"
