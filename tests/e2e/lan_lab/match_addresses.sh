#!/bin/bash
# SPDX-License-Identifier: MIT
# A match stays with the computer that answered the challenge. On the lab's home network alpha
# (the program, as a user runs it, with `bravo` in its Compname.DAT) challenges bravo (a peer
# that speaks the messages and plays white); once the match has begun, charlie answers mDNS for
# bravo.local with its own address and sends moves in bravo's name. alpha's name lookups now
# give charlie, yet every move of the match goes to bravo, none to charlie, and alpha plays
# only bravo's moves.
#   match_addresses.sh <tekkoro> <e2e_tool> <artefact folder>
set -u
. "$(dirname "$0")/../x_session.sh"
. "$(dirname "$0")/../match_steps.sh"
unset DBUS_SYSTEM_BUS_ADDRESS
here=$(cd "$(dirname "$0")" && pwd)
program=$1
tool=$2
artefacts=$3
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the computers of the home network need root"; exit $skip; }
unshare --net true 2>/dev/null || { echo "SKIP: this machine gives no network namespaces"; exit $skip; }
for cmd in Xvfb xdotool xwininfo import convert setpriv nsenter avahi-daemon dbus-daemon getent; do
    command -v "$cmd" >/dev/null || { echo "FAIL: $cmd is missing" >&2; exit 1; }
done
[ -x "$tool" ] && [ -x "$program" ] || { echo "FAIL: $program or $tool is not built" >&2; exit 1; }
mkdir -p "$artefacts"

hosts=(alpha bravo)
user=nobody
group=$(id -gn "$user")
work=$(mktemp -d)
chmod 755 "$work"
declare -A pid
lab() { "$here/lab" "$work/lab" "$@"; }
mkdir "$work/app"
cp "$program" "$work/app/tekkoro" && chmod 755 "$work/app/tekkoro"
program=$work/app/tekkoro
board=()
menu=()

cleanup() {
    lab down >/dev/null 2>&1
    for p in "${pid[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/alpha/program.err "$work"/*.log; do
        [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2
    done
    exit 1
}
on() { # host command...: only alpha has a screen
    shift
    env DISPLAY="$alpha_display" "$@"
}

start_xvfb 1280x1024 || fail "Xvfb of alpha"
pid[x]=$xvfb_pid
alpha_display=$DISPLAY

lab up 3 >"$work/lab.log" 2>&1 || fail "the lab's three computers did not come up"
lab run alpha sysctl -q -w net.ipv4.ip_unprivileged_port_start=1000 || fail "sysctl on alpha"
address() { lab run alpha getent ahostsv4 "$1.local" 2>/dev/null | awk 'NR == 1 { print $1 }'; }
bravo=$(address bravo)
charlie=$(address charlie)
[ -n "$bravo" ] && [ -n "$charlie" ] || fail "alpha does not resolve bravo.local and charlie.local"

lab run bravo /usr/bin/python3 "$here/../plain_peer.py" bravo --play >"$work/bravo.log" 2>&1 &
pid[bravo]=$!
home=$work/alpha
mkdir -p "$home/.config/tekkoro" "$home/run" "$home/tmp"
printf 'bravo\n' >"$home/.config/tekkoro/Compname.DAT"
chmod 700 "$home/run"
chown -R "$user:$group" "$home"
lab run alpha setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -i PATH=/usr/bin:/bin DISPLAY="$alpha_display" HOME="$home" USER="$user" \
    XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
    LC_ALL=C.UTF-8 "$program" >"$home/program.out" 2>"$home/program.err" &
pid[alpha]=$!
board[0]=$(find_window 20 on 0 timeout 2 xdotool search --name 'ﾃｯｺﾛ' | head -1)
[ -n "${board[0]}" ] || fail "no board window on alpha"
menu[0]=$(($(on 0 xwininfo -id "${board[0]}" | awk '/Height:/{print $2}') - 207))
on 0 xdotool windowmove --sync "${board[0]}" 0 0

# The challenge, as a user sends it; the peer accepts, alpha moves first.
open_challenge_window || fail "alpha's challenge window did not open"
# row_shows WINDOW ROW: whether that row of the challenge window's list has text on it
row_shows() {
    local mean
    mean=$(on 0 import -window "$1" -crop "200x11+18+$((17 + $2 * 15))" +repage png:- 2>/dev/null \
        | convert png:- -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m < 0.98) }'
}
wait_until 30 row_shows "$challenge" 0 || fail "alpha's 挑戦状 does not list bravo"
click 0 "$challenge" 60 20
click 0 "$challenge" 189 238
wait_until 20 grep -qx BATTLE "$work/bravo.log" || fail "the match did not begin"

# charlie takes bravo's name, and stops its own daemon, which would answer for charlie.local
# alone.
lab run charlie sh -c 'kill "$(cat /run/avahi-daemon/pid)"'
lab run charlie /usr/bin/python3 "$here/impostor.py" bravo "$charlie" alpha "$(address alpha)" \
    >"$work/charlie.log" 2>&1 &
pid[charlie]=$!
wait_until 30 sh -c "[ \"\$('$here/lab' '$work/lab' run alpha getent ahostsv4 bravo.local | awk 'NR == 1 { print \$1 }')\" = '$charlie' ]" \
    || fail "bravo.local never resolved to charlie on alpha"
echo "bravo.local now resolves to charlie ($charlie) on alpha; bravo is $bravo"

# Four rounds: alpha's move (the computer player's choice), bravo's answer from its log.
moves=()
replies=0
for round in 1 2 3 4; do
    state=$("$tool" play 1 "${moves[@]}")
    read -r cells side move <<<"$state"
    [ "$side" = 1 ] || fail "round $round: red is not to move ($state)"
    play_cell 0 "$move"
    moves+=("$move")
    # bravo answers until red is to move again (more than once when red must pass).
    for _ in $(seq 64); do
        state=$("$tool" play 1 "${moves[@]}") || fail "round $round: illegal moves ${moves[*]}"
        [ "$(echo "$state" | awk '{ print $2 }')" = 2 ] || break
        wait_until 20 sh -c "[ \$(grep -c '^PUT [0-9]' '$work/bravo.log') -gt $replies ]" \
            || fail "round $round: bravo did not answer move $move"
        while read -r _ x y; do
            moves+=($(((y - 1) * 8 + x)))
            replies=$((replies + 1))
        done < <(grep '^PUT [0-9]' "$work/bravo.log" | tail -n +$((replies + 1)) | head -1)
    done
    wait_cells 0 "${state%% *}"
done
on 0 import -window root "$artefacts/match_addresses.png"
sent=$(grep -cx PUT "$work/bravo.log")
[ "$sent" -eq 4 ] || fail "bravo received $sent of alpha's 4 moves"
grep -qx PUT "$work/charlie.log" && fail "charlie received a move of the match"
grep -q "dropped PUT from bravo: it came from $charlie" "$home/program.err" \
    || fail "alpha did not refuse charlie's moves"
echo "PASS: moves ${moves[*]}: alpha's 4 went to bravo ($bravo) and none to charlie, whose" \
    "moves in bravo's name were refused, while bravo.local resolved to charlie"
