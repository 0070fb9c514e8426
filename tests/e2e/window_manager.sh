#!/bin/bash
# SPDX-License-Identifier: MIT
# The real program under a real window manager (openbox or KWin in Xvfb), its board kept on top at the
# centre of the screen, where the other windows open too:
#   1. the board stays above another program's window that is activated;
#   2. the challenge window, the reply and a received letter stack above the board, and a
#      click on the banner goes to the reply's 開封 beneath it;
#   3. a second copy's box stacks above the board, and the running board comes to the front.
# The other computer, BRAVO, is a small peer in a network of its own.
#   window_manager.sh <tekkoro> <artefact folder> [openbox|kwin_x11]
# Needs root for the two networks and host names; skipped (77) without.
set -u
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/netns.sh"
program=$1
artefacts=$2
wm=${3:-openbox}
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: network namespaces need root"; exit $skip; }
for cmd in ip unshare Xvfb "$wm" xmessage xdotool xprop xwininfo import python3; do
    command -v "$cmd" >/dev/null || { echo "SKIP: $cmd is missing"; exit $skip; }
done
mkdir -p "$artefacts"

tag=$$
na="twa$tag"
nb="twb$tag"
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    wait 2>/dev/null
    netns_remove "$na" "$nb"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    import -window root "$artefacts/window_manager_failed.png" 2>/dev/null
    echo "stacking: $(stacking)" >&2
    for w in $(stacking | tr , " "); do on_a xprop -id $w WM_TRANSIENT_FOR _NET_WM_STATE _NET_WM_WINDOW_TYPE WM_NAME; done >&2
    for f in "$work"/*.err "$work"/*.log; do [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2; done
    exit 1
}

netns_pair "$na" "$nb" "va$tag" "vb$tag" || fail "the two networks"
ip -n "$na" addr add 10.78.0.1/24 dev "va$tag"
ip -n "$nb" addr add 10.78.0.2/24 dev "vb$tag"
for n in "$na" "$nb"; do
    printf '127.0.0.1 localhost\n10.78.0.1 ALPHA\n10.78.0.2 BRAVO\n' >"/etc/netns/$n/hosts"
done

start_xvfb 1024x768 ip netns exec "$na" || fail "Xvfb did not start"
pids+=("$xvfb_pid")
on_a() { ip netns exec "$na" env DISPLAY="$DISPLAY" "$@"; }
stacking() { on_a xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //'; }
# above LOWER UPPER: whether the window manager stacks UPPER above LOWER (both decimal ids).
above() {
    local n=0 id lo=0 up=0
    for id in $(stacking | tr ',' ' '); do
        n=$((n + 1))
        [ $((id)) = "$1" ] && lo=$n
        [ $((id)) = "$2" ] && up=$n
    done
    [ "$lo" -gt 0 ] && [ "$up" -gt "$lo" ]
}
active() { [ "$(on_a xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

case $wm in
    openbox) on_a openbox --sm-disable >"$work/$wm.log" 2>&1 & ;;
    # KWin wants a session bus; without compositing it needs no OpenGL from Xvfb.
    kwin_x11) mkdir -m 700 "$work/wm-run"
        on_a env HOME="$work" XDG_CONFIG_HOME="$work/wm-config" XDG_RUNTIME_DIR="$work/wm-run" \
            KWIN_COMPOSE=N dbus-run-session -- kwin_x11 >"$work/$wm.log" 2>&1 & ;;
    *) fail "unknown window manager $wm" ;;
esac
pids+=("$!")
wait_until 30 sh -c "ip netns exec $na env DISPLAY=$DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" \
    || fail "$wm did not start"

# BRAVO: answers the discovery and the challenge (accepting it), from its sending port.
ip netns exec "$nb" python3 "$(dirname "$0")/plain_peer.py" BRAVO --accept >"$work/bravo.log" 2>&1 &
pids+=("$!")

home="$work/alpha"
mkdir -p "$home/.config/tekkoro" "$home/run"
chmod 700 "$home/run"
printf 'BRAVO\r\n' >"$home/.config/tekkoro/Compname.DAT"
run_copy() { # name: a copy of the program on ALPHA; its pid in $copy_pid
    ip netns exec "$na" unshare --uts sh -c 'hostname ALPHA; exec "$@"' sh \
        env -u QT_QPA_PLATFORM DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_RUNTIME_DIR="$home/run" "$program" >"$work/$1.out" 2>"$work/$1.err" &
    copy_pid=$!
    pids+=("$copy_pid")
}

# Another program's window, activated before and after the board shows.
on_a xmessage -geometry 500x400+262+184 "another program" &
pids+=("$!")
other=$(find_window 15 on_a timeout 2 xdotool search --name '^xmessage$' | head -1)
[ -n "$other" ] || fail "no window of the other program"

run_copy first
first=$copy_pid
board=$(find_window 15 on_a timeout 2 xdotool search --all --pid "$first" --name 'ﾃｯｺﾛ' | head -1)
[ -n "$board" ] || fail "no board window"
wait_until 10 viewable "$board" || fail "board not shown"
# At the centre of the screen, where the other windows open.
on_a xdotool windowmove --sync "$board" $(((1024 - 183) / 2)) $(((768 - 230) / 2))
sleep 0.5

# first_shown: how many windows of the first copy are shown; menu_shown COUNT: more than that,
# a menu among them (the item's key goes to it once it is shown).
first_shown() { on_a timeout 5 xdotool search --all --pid "$first" --onlyvisible --name '' 2>/dev/null | wc -l; }
menu_shown() { [ "$(first_shown)" -gt "$1" ]; }

# 1. Keep-on-top: the other program, activated, stays below the board.
on_a xdotool windowactivate "$other" 2>/dev/null
wait_until 10 active "$other" || fail "the other program's window was not activated"
wait_until 10 above "$other" "$board" || fail "the other program's window came above the board"
echo "the board stays above another program's active window"

# 2. The challenge window, found BRAVO: above the board.
on_a xdotool windowactivate --sync "$board" 2>/dev/null
shown=$(first_shown)
on_a xdotool key --clearmodifiers alt+f
wait_until 20 menu_shown "$shown" || fail "the File menu did not open"
on_a xdotool key c
challenge=$(find_window 15 on_a timeout 2 xdotool search --all --pid "$first" --onlyvisible --name '^挑戦状$' | head -1)
[ -n "$challenge" ] || fail "no challenge window"
wait_until 10 grep -q RUNCHECK "$work/bravo.log" || fail "BRAVO was not asked"
wait_until 10 above "$board" "$challenge" || fail "the challenge window is below the board"
sleep 0.5
on_a import -window root "$artefacts/wm_challenge_above_board.png" || fail "screenshot"
echo "the challenge window stacks above the board"

# The challenge: BRAVO (the list's first entry), a message, 送る. BRAVO's reply opens above it.
on_a xdotool mousemove --window "$challenge" 40 20 click 1
on_a xdotool mousemove --window "$challenge" 100 150 click 1
on_a xdotool type hello
on_a xdotool mousemove --window "$challenge" 190 238 click 1
wait_until 10 grep -q CHALLENGER "$work/bravo.log" || fail "no challenge reached BRAVO"
# new_letter_window ID...: the first copy's visible 挑戦状 windows that are none of those named
new_letter_window() {
    local known=() w
    for w; do known+=(-e "$w"); done
    on_a timeout 2 xdotool search --all --pid "$first" --onlyvisible --name '^挑戦状$' \
        | grep -vx "${known[@]}"
}
reply=$(find_window 15 new_letter_window "$challenge" | head -1)
[ -n "$reply" ] || fail "no reply window"
wait_until 10 above "$board" "$reply" || fail "the reply window is below the board"
sleep 0.5
on_a import -window root "$artefacts/wm_reply_above_board.png" || fail "screenshot"
echo "the reply window stacks above the board"

# The match starts with the banner over the middle of the screen, where the reply's 開封 lies:
# a click on the banner opens the reply beneath it.
find_banner() {
    local w
    for w in $(on_a timeout 2 xdotool search --all --pid "$first" --onlyvisible --name '' 2>/dev/null); do
        [ "$(on_a xwininfo -id "$w" | awk '/Width:/{print $2}')" = 198 ] && { echo "$w"; return 0; }
    done
    return 1
}
banner=$(find_window 15 find_banner | head -1)
[ -n "$banner" ] || fail "no banner at the match start"
wait_until 10 viewable "$banner" || fail "the banner is not shown"
sealed=$(on_a xwininfo -id "$reply" | awk '/Height:/{print $2}')
on_a xdotool mousemove 512 384 click 1
reply_opened() { [ "$(on_a xwininfo -id "$reply" | awk '/Height:/{print $2}')" -gt "$sealed" ]; }
wait_until 10 reply_opened || fail "a click on the banner did not reach 開封 beneath it"
on_a import -window root "$artefacts/wm_click_through_banner.png" || fail "screenshot"
echo "a click on the banner opened the reply beneath it"
on_a xdotool windowclose "$reply" 2>/dev/null || on_a xdotool windowkill "$reply"
on_a xdotool windowclose "$challenge" 2>/dev/null

# A letter from BRAVO.
on_a xdotool windowactivate --sync "$board" 2>/dev/null
ip netns exec "$nb" python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("10.78.0.2", 0))
s.sendto(b"CHALLENGER,ALPHA,BRAVO,one game?", ("10.78.0.1", 1002))' || fail "letter not sent"
letter=$(find_window 15 new_letter_window "$challenge" "$reply" | head -1)
[ -n "$letter" ] || fail "no letter window"
wait_until 10 above "$board" "$letter" || fail "the letter window is below the board"
sleep 0.5
on_a import -window root "$artefacts/wm_letter_above_board.png" || fail "screenshot"
echo "the letter window stacks above the board"
on_a xdotool windowclose "$letter" 2>/dev/null

# 3. A second copy, while the other program is in front: its box above the board, and the
# running board in front of the other program. With keep-on-top, then without, where the other
# program's window covers the board until the second copy brings it to the front.
second_copy() { # what: one launch of a second copy, and its box closed again
    local box second
    on_a xdotool windowactivate "$other" 2>/dev/null
    wait_until 10 active "$other" || fail "$1: the other program's window was not activated"
    run_copy "second$2"
    second=$copy_pid
    box=$(find_window 15 on_a timeout 2 xdotool search --all --pid "$second" --onlyvisible --name '^Tekkoro$' | head -1)
    [ -n "$box" ] || fail "$1: second copy showed no box"
    wait_until 10 above "$board" "$box" || fail "$1: the second copy's box is below the board"
    wait_until 10 above "$other" "$board" || fail "$1: the running board is not in front"
    wait_until 10 active "$box" || fail "$1: the second copy's box is not the active window"
    sleep 0.5
    on_a import -window root "$artefacts/wm_second_copy_box_$2.png" || fail "screenshot"
    echo "$1: the second copy's box stacks above the running board, which came to the front"
    on_a xdotool key Return
    wait_until 10 sh -c "! kill -0 $second 2>/dev/null" || fail "$1: the second copy did not end"
    kill -0 "$first" || fail "$1: the first copy ended"
}
second_copy "kept on top" on_top
# 常に手前に表示, the Setting menu's first item, turned off.
on_a xdotool windowactivate --sync "$board" 2>/dev/null
shown=$(first_shown)
on_a xdotool key --clearmodifiers alt+s
wait_until 20 menu_shown "$shown" || fail "the Setting menu did not open"
on_a xdotool key Return
on_a xdotool windowactivate "$other" 2>/dev/null
wait_until 10 above "$board" "$other" || fail "the board stays above the other program after 常に手前に表示"
echo "without keep-on-top, the other program's window covers the board"
second_copy "not kept on top" normal
echo "all checks passed"
