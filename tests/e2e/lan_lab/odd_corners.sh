#!/bin/bash
# SPDX-License-Identifier: MIT
# What the user of alpha sees at a home network's odd corners, on the lab's computers:
#   1. quit: bravo's game is listed in alpha's open 挑戦状 and then quits; its service goes,
#      and so does its entry ("ユーザ数：0" in place of the count of one);
#   2. undelivered: a peer listed from alpha's Compname.DAT (it publishes nothing) stops; the
#      challenge alpha's user then sends comes back "port unreachable", and a box says so;
#   3. same name: charlie's host name is bravo too, and its game calls itself bravo; alpha's
#      list tells the user that two computers carry the name ("bravo（同名 2台）");
#   4. blocked port: bravo's game runs and is found, but its computer drops UDP 1002; alpha asks
#      again, and then the count reads "ユーザ数：0" rather than the bare caption.
#   odd_corners.sh <tekkoro> <artefact folder>
set -u
. "$(dirname "$0")/../x_session.sh"
unset DBUS_SYSTEM_BUS_ADDRESS
here=$(cd "$(dirname "$0")" && pwd)
program=$1
artefacts=$2
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the computers of the home network need root"; exit $skip; }
unshare --net true 2>/dev/null || { echo "SKIP: this machine gives no network namespaces"; exit $skip; }
for cmd in Xvfb xdotool xwininfo import convert setpriv nsenter avahi-daemon avahi-browse dbus-daemon; do
    command -v "$cmd" >/dev/null || { echo "FAIL: $cmd is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
mkdir -p "$artefacts"

hosts=(alpha bravo charlie)
user=nobody
group=$(id -gn "$user")
work=$(mktemp -d)
chmod 755 "$work"
declare -A pid display
lab() { "$here/lab" "$work/lab" "$@"; }
mkdir "$work/app"
cp "$program" "$work/app/tekkoro" && chmod 755 "$work/app/tekkoro"
program=$work/app/tekkoro

cleanup() {
    lab down >/dev/null 2>&1
    for p in "${pid[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*/program.err "$work"/*.log; do
        [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2
    done
    exit 1
}
on() { # host command...: an X client on that host's screen
    local h=$1
    shift
    env DISPLAY="${display[$h]}" "$@"
}
for h in 0 1 2; do
    start_xvfb 1280x1024 || fail "Xvfb of ${hosts[$h]}"
    pid[x$h]=$xvfb_pid
    display[$h]=$DISPLAY
done

lab_up() { # [computers]
    lab up "${1:-2}" >"$work/lab.log" 2>&1 || fail "the lab's computers did not come up"
    for h in $(seq 0 $((${1:-2} - 1))); do
        lab run "${hosts[$h]}" sysctl -q -w net.ipv4.ip_unprivileged_port_start=1000 \
            || fail "sysctl on ${hosts[$h]}"
    done
}
start_copy() { # host: the game as a user runs it; its process id in $work/HOST/pid
    local h=$1 home="$work/${hosts[$1]}"
    mkdir -p "$home/.config/tekkoro" "$home/run" "$home/tmp"
    chmod 700 "$home/run"
    chown -R "$user:$group" "$home"
    lab run "${hosts[$h]}" sh -c 'echo $$ >"$0"; exec "$@"' "$home/pid" \
        setpriv --reuid="$user" --regid="$group" --clear-groups \
        env -i PATH=/usr/bin:/bin DISPLAY="${display[$h]}" HOME="$home" USER="$user" \
        XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
        LC_ALL=C.UTF-8 "$program" >"$home/program.out" 2>"$home/program.err" &
    pid[p$h]=$!
    find_window 20 on $h timeout 2 xdotool search --name 'ﾃｯｺﾛ' >/dev/null \
        || fail "no board window on ${hosts[$h]}"
}
stop_copy() { # host
    kill "$(cat "$work/${hosts[$1]}/pid")" || fail "no game to stop on ${hosts[$1]}"
    wait "${pid[p$1]}" 2>/dev/null
    unset "pid[p$1]"
}
open_challenge_window() {
    local b
    b=$(find_window 20 on 0 timeout 2 xdotool search --name 'ﾃｯｺﾛ' | head -1)
    on 0 xdotool windowfocus --sync "$b" 2>/dev/null
    on 0 xdotool key --clearmodifiers alt+f
    sleep 0.3
    on 0 xdotool key c
    challenge=$(find_window 15 on 0 timeout 2 xdotool search --onlyvisible --name '^挑戦状$' | tail -1)
    [ -n "$challenge" ]
}
row_shows() { # window row: whether that row of the challenge window's list has text on it
    local mean
    mean=$(on 0 import -window "$1" -crop "200x11+18+$((17 + $2 * 15))" +repage png:- 2>/dev/null \
        | convert png:- -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m < 0.98) }'
}
row_empty() { ! row_shows "$@"; }
# caption_width WINDOW: how wide the text of lblUserNum is
caption_width() {
    on 0 import -window "$1" -crop 95x18+268+16 +repage png:- 2>/dev/null \
        | convert png:- -colorspace Gray -threshold 60% -negate -trim -format '%w' info: 2>/dev/null
}

# --- 1. a listed computer's game quits ---
lab_up
for h in 0 1; do start_copy $h; done
open_challenge_window || fail "quit: alpha's challenge window did not open"
wait_until 30 row_shows "$challenge" 0 || fail "quit: alpha's 挑戦状 does not list bravo"
on 0 import -window "$challenge" "$artefacts/odd_corners_quit_before.png"
stop_copy 1
wait_until 30 row_empty "$challenge" 0 || fail "quit: bravo stays listed after its game quit"
on 0 import -window "$challenge" "$artefacts/odd_corners_quit_after.png"
zero_width=$(caption_width "$challenge") # "ユーザ数：0"
echo "quit: bravo left alpha's open 挑戦状 when its game quit"
stop_copy 0

# --- 2. a letter to a game that has stopped ---
lab_up
printf 'bravo\n' >"$work/alpha/.config/tekkoro/Compname.DAT"
lab run bravo sh -c 'echo $$ >"$0"; exec /usr/bin/python3 "$@"' "$work/peer.pid" \
    "$here/../plain_peer.py" bravo >"$work/peer.log" 2>&1 &
pid[peer]=$!
start_copy 0
open_challenge_window || fail "undelivered: alpha's challenge window did not open"
wait_until 30 row_shows "$challenge" 0 || fail "undelivered: alpha's 挑戦状 does not list bravo"
kill "$(cat "$work/peer.pid")"
wait "${pid[peer]}" 2>/dev/null
unset "pid[peer]"
on 0 xdotool mousemove --window "$challenge" 60 20 click 1
sleep 0.2
on 0 xdotool mousemove --window "$challenge" 189 238 click 1
box=$(find_window 20 on 0 timeout 2 xdotool search --onlyvisible --name '^Tekkoro$' | tail -1)
[ -n "$box" ] || fail "undelivered: no box told alpha's user that the letter did not arrive"
on 0 import -window root "$artefacts/odd_corners_undelivered.png"
echo "undelivered: a box told alpha's user that no game runs on bravo"
stop_copy 0

# --- 3. two computers with one name ---
lab_up 3
lab run charlie hostname bravo || fail "charlie's host name"
for h in 0 1 2; do start_copy $h; done
wait_until 20 sh -c "'$here/lab' '$work/lab' run alpha avahi-browse -tp _tekkoro._udp 2>/dev/null | grep -c ';bravo' | grep -qx 2" \
    || fail "same name: alpha's daemon does not see both services"
open_challenge_window || fail "same name: alpha's challenge window did not open"
wait_until 30 row_shows "$challenge" 0 || fail "same name: alpha's 挑戦状 lists nobody"
# The entry is wider than "bravo" alone: the count of computers follows the name.
width() { on 0 import -window "$challenge" -crop "220x13+18+17" +repage png:- \
    | convert png:- -colorspace Gray -threshold 60% -negate -trim -format '%w' info:; }
wait_until 30 sh -c "[ \$(DISPLAY='${display[0]}' import -window '$challenge' -crop 220x13+18+17 +repage png:- | convert png:- -colorspace Gray -threshold 60% -negate -trim -format '%w' info:) -gt 80 ]" \
    || { on 0 import -window "$challenge" "$artefacts/odd_corners_same_name.png"
        fail "same name: the entry does not say that two computers carry the name (width $(width))"; }
on 0 import -window "$challenge" "$artefacts/odd_corners_same_name.png"
echo "same name: alpha's list says two computers are called bravo (entry $(width) px wide)"
stop_copy 0
stop_copy 1
stop_copy 2

# --- 4. the other computer drops the game's port ---
lab_up
# As a firewall that drops: nothing comes back, not even "port unreachable"; mDNS still works.
lab run bravo sh -c 'ip rule add pref 10 iif eth0 ipproto udp dport 1002 blackhole &&
    ip rule del pref 0 && ip rule add pref 100 lookup local' || fail "blocked port: bravo's rule"
rm -f "$work/alpha/.config/tekkoro/Compname.DAT"
for h in 0 1; do start_copy $h; done
wait_until 20 sh -c "'$here/lab' '$work/lab' run alpha avahi-browse -tp _tekkoro._udp 2>/dev/null | grep -q ';bravo;'" \
    || fail "blocked port: bravo's service is not seen on alpha"
open_challenge_window || fail "blocked port: alpha's challenge window did not open"
wait_until 20 sh -c "[ \"\$(DISPLAY='${display[0]}' import -window '$challenge' -crop 95x18+268+16 +repage png:- | convert png:- -colorspace Gray -threshold 60% -negate -trim -format '%w' info:)\" = '$zero_width' ]" \
    || fail "blocked port: the count does not say ユーザ数：0 (caption $(caption_width "$challenge") px wide, $zero_width expected)"
row_shows "$challenge" 0 && fail "blocked port: bravo is listed"
on 0 import -window "$challenge" "$artefacts/odd_corners_blocked_port.png"
echo "blocked port: alpha asked again and its count says ユーザ数：0"
echo "PASS: a quit computer left the list; an undelivered letter was told; two computers of" \
    "one name were told; a blocked port got a count of none"
