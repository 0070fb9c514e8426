#!/bin/bash
# SPDX-License-Identifier: MIT
# Two desktops of a home network of IPv6 alone (the lab's LAB_IPV6_ONLY): link-local addresses,
# avahi on IPv6, and the desktop's mdns4_minimal, which finds no computer there. alpha's 挑戦状
# lists bravo all the same, at the address bravo's service gave, and a challenge, its acceptance
# and the first moves of the match go through.
#   ipv6_only.sh <tekkoro> <e2e_tool> <artefact folder>
set -u
. "$(dirname "$0")/../x_session.sh"
. "$(dirname "$0")/../match_steps.sh"
# Everything here runs on the lab's computers, each on its own system bus.
unset DBUS_SYSTEM_BUS_ADDRESS
here=$(cd "$(dirname "$0")" && pwd)
program=$1
tool=$2
artefacts=$3
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the computers of the home network need root"; exit $skip; }
unshare --net true 2>/dev/null || { echo "SKIP: this machine gives no network namespaces"; exit $skip; }
for cmd in Xvfb xdotool xwininfo import convert setpriv nsenter avahi-daemon avahi-browse dbus-daemon; do
    command -v "$cmd" >/dev/null || { echo "FAIL: $cmd is missing" >&2; exit 1; }
done
[ -x "$tool" ] && [ -x "$program" ] || { echo "FAIL: $program or $tool is not built" >&2; exit 1; }
[ -e "$(dirname "$program")/Compname.DAT" ] \
    && { echo "FAIL: a Compname.DAT lies beside $program" >&2; exit 1; }
mkdir -p "$artefacts"

hosts=(alpha bravo)
user=nobody
group=$(id -gn "$user")
work=$(mktemp -d)
chmod 755 "$work"
declare -A pid display
lab() { "$here/lab" "$work/lab" "$@"; }
# The copies run as an ordinary user, who may not enter the build tree (a root's home is 700 on
# a fresh Debian): each runs a copy of the program, as from an installed package.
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
    for f in "$work"/*/program.err "$work"/*.log "$work"/lab/*/log/avahi.log; do
        # The lab's own log whole: its reason for not coming up stands before the daemons' logs.
        case $f in
        */lab.log) [ -s "$f" ] && { echo "== $f"; cat "$f"; } >&2 ;;
        *) [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2 ;;
        esac
    done
    exit 1
}

on() { # host command...: an X client on that host's screen
    local h=$1
    shift
    env DISPLAY="${display[$h]}" "$@"
}

for h in 0 1; do
    start_xvfb 1280x1024 || fail "Xvfb of ${hosts[$h]}"
    pid[x$h]=$xvfb_pid
    display[$h]=$DISPLAY
done

no_board() { [ -z "$(on "$1" timeout 2 xdotool search --name 'ﾃｯｺﾛ' 2>/dev/null)" ]; }

lab_up() { # a fresh lab, with the copies of the previous case gone from the screens
    LAB_IPV6_ONLY=1 lab up 2 >"$work/lab.log" 2>&1 || fail "the lab's two computers did not come up"
    for h in 0 1; do wait_until 20 no_board $h || fail "a board is left on ${hosts[$h]}"; done
    for h in 0 1; do
        # Ports 1001 and 1002 for an ordinary user, on that computer only.
        lab run "${hosts[$h]}" sysctl -q -w net.ipv4.ip_unprivileged_port_start=1000 \
            || fail "sysctl on ${hosts[$h]}"
    done
}

start_copy() { # host: the program as the user, with a home, runtime and temporary folder of its own
    local h=$1 home="$work/${hosts[$1]}"
    mkdir -p "$home/.config/tekkoro" "$home/run" "$home/tmp"
    chmod 700 "$home/run"
    chown -R "$user:$group" "$home"
    lab run "${hosts[$h]}" setpriv --reuid="$user" --regid="$group" --clear-groups \
        env -i PATH=/usr/bin:/bin DISPLAY="${display[$h]}" HOME="$home" USER="$user" \
        XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
        LC_ALL=C.UTF-8 "$program" >"$home/program.out" 2>"$home/program.err" &
    pid[p$h]=$!
}

find_board() { # host
    local h=$1 height
    board[$h]=$(find_window 20 on $h timeout 2 xdotool search --name 'ﾃｯｺﾛ' | head -1)
    [ -n "${board[$h]}" ] || fail "no board window on ${hosts[$h]}"
    height=$(on $h xwininfo -id "${board[$h]}" | awk '/Height:/{print $2}')
    menu[$h]=$((height - 207))
    on $h xdotool windowmove --sync "${board[$h]}" 0 0
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# row_shows WINDOW ROW: whether that row of the challenge window's list has text on it
row_shows() {
    local mean
    mean=$(on 0 import -window "$1" -crop "200x11+18+$((17 + $2 * 15))" +repage png:- 2>/dev/null \
        | convert png:- -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m < 0.98) }'
}

open_challenge() { # label: opens alpha's 挑戦状, waits for bravo in its list, prints the time
    local opened listed
    open_challenge_window || fail "$1: alpha's challenge window did not open"
    opened=$(now_ms)
    wait_until 30 row_shows "$challenge" 0 || fail "$1: alpha's 挑戦状 lists nobody"
    listed=$(now_ms)
    on 0 import -window "$challenge" "$artefacts/lan_lab_$1.png"
    echo "$1: bravo listed $((listed - opened)) ms after the window opened"
    sleep 1 # a second answer, if one came, would show by now
    row_shows "$challenge" 1 && fail "$1: bravo is listed twice"
}

match_starts() { # label
    challenge_and_accept
    play_moves 4
    [ "${#moves[@]}" -eq 4 ] || fail "$1: only ${#moves[@]} moves were played"
    echo "$1: challenge accepted, moves ${moves[*]} seen on both computers"
}

# --- no Compname.DAT, no IPv4 ---
lab_up
lab run alpha getent hosts bravo.local >/dev/null && fail "bravo.local resolves through the system"
# alpha's 挑戦状 is open before bravo's game starts: bravo is asked as soon as it is found.
start_copy 0
find_board 0
wait_until 20 sh -c "'$here/lab' '$work/lab' run alpha avahi-browse -tp _tekkoro._udp 2>/dev/null | grep -q ';IPv6;alpha;'" \
    || fail "alpha's own service is not published"
open_challenge_window || fail "alpha's challenge window did not open"
start_copy 1
find_board 1
wait_until 30 row_shows "$challenge" 0 || fail "ipv6_only: alpha's 挑戦状 lists nobody"
on 0 import -window "$challenge" "$artefacts/lan_lab_ipv6_only.png"
echo "ipv6_only: bravo listed in the open 挑戦状 once its game started"
match_starts ipv6_only
echo "PASS: on a network of IPv6 alone alpha found bravo at its service's address and played"
