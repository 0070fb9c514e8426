#!/bin/bash
# SPDX-License-Identifier: MIT
# The real program in its own Xvfb: start-up and window size, a refused second copy,
# a few moves by mouse with screenshots, the end during a computer move, a crashed copy's lock.
#   program_on_x.sh <tekkoro> <artefact folder>
set -u
# The program takes UDP ports 1001 and 1002 and warns over its board when they are taken: a
# network of its own, where root may make one, so that tests running beside it cannot take them.
if [ "${TEKKORO_OWN_NAMESPACE:-}" != 1 ] && unshare -n true 2>/dev/null; then
    TEKKORO_OWN_NAMESPACE=1 exec unshare -n "$0" "$@"
fi
[ "${TEKKORO_OWN_NAMESPACE:-}" = 1 ] && ip link set lo up
. "$(dirname "$0")/x_session.sh"
program=$1
artefacts=$2
mkdir -p "$artefacts"
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.err; do [ -s "$f" ] && { echo "== $f"; cat "$f"; } >&2; done
    exit 1
}

start_xvfb 800x600 || fail "Xvfb did not start"
export XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM

start_copy() { # name -> pid in $copy_pid
    "$program" >"$work/$1.out" 2>"$work/$1.err" &
    copy_pid=$!
    pids+=("$copy_pid")
}
board_window() { # pid -> window id of its board
    find_window 10 timeout 2 xdotool search --all --pid "$1" --name 'ﾃｯｺﾛ' | head -1
}
no_sanitizer_report() {
    ! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/$1.err" \
        || fail "sanitizer report from $1"
}
crop() { # window -> its place on the screen, for import -crop
    xwininfo -id "$1" | awk '/Width/{w=$2}/Height/{h=$2}/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}END{print w"x"h"+"x"+"y}'
}
shoot() { # window file
    import -window root -crop "$(crop "$1")" "$artefacts/$2" || fail "screenshot $2"
}
stones() { # window menuHeight -> how many of the 64 cells show something other than the blue face
    local shot="$work/stones.png"
    # A capture of another size is not of the board (the window was moving): "?".
    import -window root -crop "$(crop "$1")" +repage -depth 8 "$shot" 2>/dev/null \
        && [ "$(identify -format '%wx%h' "$shot")" = 183x$(($2 + 207)) ] || { echo "?"; return; }
    convert "$shot" txt:- | awk -v m="$2" '
        BEGIN { for (c = 0; c < 8; ++c) for (r = 0; r < 8; ++r) want[(18 + 21 * c) "," (m + 18 + 21 * r)] = 1 }
        { split($1, p, ":") } (p[1] in want) && $3 != "#0000FF" { ++n }
        END { print n + 0 }'
}
sized() { [ "$(field "$1" Width)" = 183 ]; }
stones_are() { [ "$(stones "$1" "$2")" = "$3" ]; }
click_cell() { # window menuHeight index
    local i=$(($3 - 1))
    xdotool mousemove --window "$1" $((7 + (i % 8) * 21 + 11)) $(($2 + 7 + (7 - i / 8) * 21 + 11)) click 1
}
popups() { # pid -> how many of its windows are shown: the board, and each open menu
    timeout 5 xdotool search --all --pid "$1" --onlyvisible --name '' 2>/dev/null | wc -l
}
menus_open() { [ "$(popups "$1")" -ge $(($2 + 1)) ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
menus_closed() { [ "$(popups "$1")" -le 1 ]; }
menu_key() { # window pid key: open the File menu by its mnemonic, then the item's
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    wait_until 10 menus_open "$2" 1
    xdotool key "$3"
    wait_until 10 menus_closed "$2"
}

# 1. The first copy shows its board with the client area of 183 x 207 below the menu bar.
start_copy first
first=$copy_pid
win=$(board_window "$first")
[ -n "$win" ] || fail "no board window"
wait_until 10 sized "$win"
width=$(field "$win" Width)
height=$(field "$win" Height)
[ "$width" = 183 ] || fail "width $width"
menu=$((height - 207))
[ "$menu" -ge 15 ] && [ "$menu" -le 32 ] || fail "height $height"
shoot "$win" board_after_load.png
echo "board window ${width}x${height} (menu bar $menu)"

# 2. A second copy says so in a box titled Tekkoro, shows no board and ends; the first stays.
start_copy second
second=$copy_pid
box=$(find_window 10 timeout 2 xdotool search --all --pid "$second" --name '^Tekkoro$' | head -1)
[ -n "$box" ] || fail "second copy showed no box"
wait_until 10 viewable "$box" || fail "the box is not shown"
shoot "$box" second_copy_box.png
[ -z "$(timeout 5 xdotool search --all --pid "$second" --name 'ﾃｯｺﾛ' 2>/dev/null)" ] || fail "second board shown"
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
wait_until 10 gone "$second" || fail "second copy still running"
wait "$second"
[ $? = 0 ] || fail "second copy exit code"
no_sanitizer_report second
kill -0 "$first" 2>/dev/null || fail "first copy ended"

# 3. A move against the computer by mouse, and its reply: two stones more on the board.
wait_until 30 stones_are "$win" "$menu" 4 \
    || { shoot "$win" board_at_start.png; fail "$(stones "$win" "$menu") stones at the start"; }
menu_key "$win" "$first" s
click_cell "$win" "$menu" 27
wait_until 30 stones_are "$win" "$menu" 6 \
    || { shoot "$win" board_after_moves.png; fail "$(stones "$win" "$menu") stones after a move"; }
shoot "$win" board_after_moves.png

# 4. Ending through the menu while the computer makes its opening move (player type 2) ends
# the process at once with code 0.
menu_key "$win" "$first" e
xdotool key --clearmodifiers alt+s
wait_until 10 menus_open "$first" 1
xdotool key p
wait_until 10 menus_open "$first" 2
xdotool key Down Return
wait_until 10 menus_closed "$first"
menu_key "$win" "$first" s
menu_key "$win" "$first" x
if ! wait_until 5 gone "$first"; then
    # On a loaded machine the menu may not have been open yet when its key came: once more.
    menu_key "$win" "$first" x
    wait_until 10 gone "$first" || fail "first copy did not end"
fi
wait "$first"
code=$?
[ $code = 0 ] || fail "exit code $code"
no_sanitizer_report first

# 5. A copy that is killed leaves a lock that the next start takes over.
start_copy crashed
crashed=$copy_pid
[ -n "$(board_window "$crashed")" ] || fail "no board after a clean end"
kill -9 "$crashed"
wait "$crashed" 2>/dev/null
start_copy after_crash
[ -n "$(board_window "$copy_pid")" ] || fail "no board after a crash"
# An old lock of a running copy still refuses a second one.
touch -d '1 hour ago' "$work/tekkoro.lock"
start_copy late
late=$copy_pid
[ -n "$(find_window 10 timeout 2 xdotool search --all --pid "$late" --name '^Tekkoro$')" ] \
    || fail "old lock of a running copy was taken over"
echo "all checks passed"
