#!/bin/bash
# SPDX-License-Identifier: MIT
# Two copies of the program on two computers of their own — network namespaces joined by a
# veth pair, each with its own host name, hosts file and X server — find each other from
# Compname.DAT, challenge, accept and play a whole match through their windows, then compare
# the final positions and the result boxes, and see both back at one player against the computer.
#   two_hosts.sh <tekkoro> <e2e_tool> <artefact folder>
set -u
. "$(dirname "$0")/../x_session.sh"
. "$(dirname "$0")/../netns.sh"
. "$(dirname "$0")/../match_steps.sh"
program=$1
tool=$2
artefacts=$3
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: network namespaces need root"; exit $skip; }
for cmd in ip unshare Xvfb xdotool xwininfo import compare; do
    command -v "$cmd" >/dev/null || { echo "SKIP: $cmd is missing"; exit $skip; }
done
[ -x "$tool" ] && [ -x "$program" ] || { echo "FAIL: $program or $tool is not built"; exit 1; }
mkdir -p "$artefacts"

tag=$$
hosts=(ALPHA BRAVO)
ns=("tka$tag" "tkb$tag")
addr=(10.77.0.1 10.77.0.2)
addr6=(fd77::1 fd77::2)
work=$(mktemp -d)
declare -A pid display box

cleanup() {
    for p in "${pid[@]}"; do kill -9 "$p" 2>/dev/null; done
    wait 2>/dev/null
    netns_remove "${ns[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*/*.err "$work"/*.log; do [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2; done
    exit 1
}

# --- the two computers ---
netns_pair "${ns[0]}" "${ns[1]}" "va$tag" "vb$tag" || fail "the two computers' network"
for h in 0 1; do
    dev=$([ $h = 0 ] && echo "va$tag" || echo "vb$tag")
    ip -n "${ns[$h]}" addr add "${addr[$h]}/24" dev "$dev"
    # Both families, as on a LAN with DNS or mDNS: every name has an A and an AAAA record.
    ip -n "${ns[$h]}" addr add "${addr6[$h]}/64" dev "$dev" nodad
    # The standard dual-stack hosts file.
    printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n%s %s\n%s %s\n%s %s\n%s %s\n' \
        "${addr6[0]}" ALPHA "${addr[0]}" ALPHA "${addr6[1]}" BRAVO "${addr[1]}" BRAVO \
        >"/etc/netns/${ns[$h]}/hosts"
done

on() { # host command...: run inside that computer, with its own X server
    local h=$1
    shift
    ip netns exec "${ns[$h]}" env DISPLAY="${display[$h]}" "$@"
}

for h in 0 1; do
    home="$work/${hosts[$h]}"
    mkdir -p "$home/.config/tekkoro" "$home/run"
    chmod 700 "$home/run"
    other=${hosts[$((1 - h))]}
    # The other computer, and this one's own name, which discovery skips.
    printf '%s\r\n%s\r\n' "$other" "${hosts[$h]}" >"$home/.config/tekkoro/Compname.DAT"
    start_xvfb 1280x1024 ip netns exec "${ns[$h]}" || fail "Xvfb of ${hosts[$h]}"
    pid[x$h]=$xvfb_pid
    display[$h]=$DISPLAY
    ip netns exec "${ns[$h]}" unshare --uts sh -c 'hostname "$0"; exec "$@"' "${hosts[$h]}" \
        env -u QT_QPA_PLATFORM DISPLAY="${display[$h]}" HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" LC_ALL=C.UTF-8 \
        "$program" >"$home/program.out" 2>"$home/program.err" &
    pid[p$h]=$!
done

board=()
menu=()
for h in 0 1; do
    board[$h]=$(find_window 15 on $h timeout 2 xdotool search --name 'ﾃｯｺﾛ' | head -1)
    [ -n "${board[$h]}" ] || fail "no board window on ${hosts[$h]}"
    height=$(on $h xwininfo -id "${board[$h]}" | awk '/Height:/{print $2}')
    menu[$h]=$((height - 207))
    # Out of the way of the boxes and letters, which open in the middle of the screen.
    on $h xdotool windowmove --sync "${board[$h]}" 0 0
done

# --- discovery, the letter and the reply ---
open_challenge_window || fail "ALPHA's challenge window did not open"
wait_until 30 row_shows "$challenge" 0 || fail "ALPHA's 挑戦状 does not list BRAVO"
challenge_and_accept

# --- the match: BRAVO plays red (side 1), ALPHA white ---
play_moves 0
read -r expected side move <<<"$state"
[ "$side" = 0 ] || fail "the match did not end"
final=${state%% *}
echo "match of ${#moves[@]} moves: ${moves[*]}"

# --- the result on both computers: the same box over the same final position ---
for h in 0 1; do
    box[$h]=$(window_named $h '^Tekkoro$')
    [ -n "${box[$h]}" ] || fail "no result box on ${hosts[$h]}"
    # The box opens over the board; beside it the board shows the final position.
    on $h xdotool windowmove --sync "${box[$h]}" 600 400
    wait_cells $h "$final" 5
    shoot $h "$artefacts/two_hosts_final_${hosts[$h]}.png"
    geo=$(on $h xwininfo -id "${box[$h]}" | awk '/Width/{w=$2}/Height/{ht=$2}/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}END{print w"x"ht"+"x"+"y}')
    on $h import -window root -crop "$geo" +repage "$artefacts/two_hosts_result_${hosts[$h]}.png"
done
diff=$(compare -metric AE "$artefacts/two_hosts_result_ALPHA.png" \
    "$artefacts/two_hosts_result_BRAVO.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the result boxes differ ($diff pixels)"
for h in 0 1; do
    on $h xdotool windowfocus --sync "${box[$h]}" 2>/dev/null
    on $h xdotool key --window "${box[$h]}" Return 2>/dev/null # the box is gone before the key is let go
done

# --- both stopped, back to one player against the computer ---
start=$("$tool" play 1)
start=${start%% *}
wait_cells 0 "$start"
wait_cells 1 "$start"
menu_key 0 f s
sleep 0.3
click_cell 0 27
after=$("$tool" play 1 27)
reply=$("$tool" play 1 27 "$(echo "$after" | cut -d' ' -f3)")
wait_cells 0 "${reply%% *}" 10 # the computer answered: player type 1
echo "PASS: both computers played the same match to the same result"
