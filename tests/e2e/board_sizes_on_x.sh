#!/bin/bash
# SPDX-License-Identifier: MIT
# The board window's sizes on a real X server under openbox, chosen by keys in 設定 → 盤の大きさ:
# on a 1366 x 768 screen every size is offered and even at 300 % the whole window, frame
# included, stays on the screen, also when it grows from the screen's lower right corner; on
# 800 x 600 the 300 % item is greyed and does nothing. Screenshots at each size.
#   board_sizes_on_x.sh <tekkoro> <artefact folder>
set -u
# The program's UDP ports: a network of its own where one can be made, as program_on_x.sh.
if [ "${TEKKORO_OWN_NAMESPACE:-}" != 1 ] && unshare -n true 2>/dev/null; then
    TEKKORO_OWN_NAMESPACE=1 exec unshare -n "$0" "$@"
fi
[ "${TEKKORO_OWN_NAMESPACE:-}" = 1 ] && ip link set lo up
. "$(dirname "$0")/x_session.sh"
program=$1
artefacts=$2
for cmd in Xvfb openbox xdotool xprop xwininfo import convert; do
    command -v "$cmd" >/dev/null || { echo "SKIP: $cmd is missing"; exit 77; }
done
mkdir -p "$artefacts"
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
pids=()
stop_all() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    pids=()
    xvfb_pid=
}
trap 'stop_all; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    import -window root "$artefacts/board_sizes_failed.png" 2>/dev/null
    for f in "$work"/*.err; do [ -s "$f" ] && { echo "== $f"; tail -20 "$f"; } >&2; done
    exit 1
}
export XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM

scaled() { echo $((($1 * $2 + 50) / 100)); } # pixels at 100 %, percent
width_is() { [ "$(field "$1" Width)" = "$2" ]; }
popups() { timeout 5 xdotool search --all --pid "$1" --onlyvisible --name '' 2>/dev/null | wc -l; }
menus_open() { [ "$(popups "$1")" -ge $(($2 + 1)) ]; }
menus_closed() { [ "$(popups "$1")" -le 1 ]; }
# choose WINDOW PID KEY: 設定 by its mnemonic, then 盤の大きさ, then the size's digit. A greyed
# size leaves the menus open: Escape closes them, after the digit has been handled.
choose() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+s
    wait_until 10 menus_open "$2" 1 || fail "設定 did not open"
    xdotool key z
    wait_until 10 menus_open "$2" 2 || fail "盤の大きさ did not open"
    xdotool key "$3"
    wait_until 3 menus_closed "$2" || { xdotool key Escape Escape; wait_until 10 menus_closed "$2"; }
}
# frame_on_screen WINDOW SCREEN_W SCREEN_H: the window and its frame lie inside the screen.
frame_on_screen() {
    local x y w h extents l r t b
    x=$(field "$1" 'Absolute upper-left X')
    y=$(field "$1" 'Absolute upper-left Y')
    w=$(field "$1" Width)
    h=$(field "$1" Height)
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r l r t b <<<"$extents"
    [ -n "$b" ] && [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] \
        && [ $((x + w + r)) -le "$2" ] && [ $((y + h + b)) -le "$3" ]
}
# stones WINDOW PERCENT: how many of the 64 cells show something else than blue at their centre,
# the centres of the 100 % board scaled.
stones() {
    local shot="$work/stones.png" menu
    menu=$(($(field "$1" Height) - $(scaled 185 "$2") - $(scaled 22 "$2")))
    import -window "$1" +repage -depth 8 "$shot" 2>/dev/null || { echo "?"; return; }
    convert "$shot" txt:- | awk -v m="$menu" -v p="$2" '
        BEGIN { for (c = 0; c < 8; ++c) for (r = 0; r < 8; ++r)
                    want[int((18 + 21 * c) * p / 100) "," (m + int((18 + 21 * r) * p / 100))] = 1 }
        { split($1, q, ":") } (q[1] in want) && $3 != "#0000FF" { ++n }
        END { print n + 0 }'
}
stones_are() { [ "$(stones "$1" "$2")" = "$3" ]; }

# run_screen SIZE OFFERED: on a screen of SIZE, sizes OFFERED ("100 150 200 300") take effect
# and the others do nothing.
run_screen() {
    local size=$1 offered=$2 sw=${1%x*} sh=${1#*x} win pid percent key last=100
    start_xvfb "$size" || fail "Xvfb did not start"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=("$!")
    wait_until 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' \
        || fail "openbox did not start"
    "$program" >"$work/board.out" 2>"$work/board.err" &
    pid=$!
    pids+=("$pid")
    win=$(find_window 10 timeout 2 xdotool search --all --pid "$pid" --name 'ﾃｯｺﾛ' | head -1)
    [ -n "$win" ] || fail "no board window"
    wait_until 10 width_is "$win" 183 || fail "board not 183 wide"
    for percent in 150 200 300 100; do
        case $percent in 100) key=1 ;; 150) key=5 ;; 200) key=2 ;; 300) key=3 ;; esac
        # From the lower right corner of the screen: the window must come back onto it.
        xdotool windowmove --sync "$win" $((sw - $(field "$win" Width) - 10)) \
            $((sh - $(field "$win" Height) - 40)) 2>/dev/null
        choose "$win" "$pid" "$key"
        if [[ " $offered " == *" $percent "* ]]; then
            last=$percent
            wait_until 10 width_is "$win" "$(scaled 183 "$percent")" \
                || fail "$size: $percent % gave width $(field "$win" Width)"
        else
            width_is "$win" "$(scaled 183 "$last")" || fail "$size: greyed $percent % took effect"
            continue
        fi
        wait_until 10 frame_on_screen "$win" "$sw" "$sh" \
            || fail "$size: at $percent % the window leaves the screen"
        wait_until 10 stones_are "$win" "$percent" 4 \
            || fail "$size: $(stones "$win" "$percent") stones at $percent %"
        import -window "$win" "$artefacts/board_${size}_${percent}.png" 2>/dev/null
        echo "$size: $percent % is $(field "$win" Width)x$(field "$win" Height)"
    done
    stop_all
}

run_screen 1366x768 "100 150 200 300"
run_screen 800x600 "100 150 200"
echo "PASS"
