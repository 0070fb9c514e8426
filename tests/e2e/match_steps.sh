# SPDX-License-Identifier: MIT
# Sourced by the tests that play a match between two copies through their windows. The caller
# defines `on HOST COMMAND...` (runs an X client against that host's screen) and `fail`, and sets
# the arrays `hosts` (names), `board` (board window ids) and `menu` (menu bar heights), `tool`
# (e2e_tool) and `work` (a scratch folder).

shoot() { # host file: the board window as on screen
    local h=$1 geo
    geo=$(on $h xwininfo -id "${board[$h]}" | awk '/Width/{w=$2}/Height/{ht=$2}/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}END{print w"x"ht"+"x"+"y}')
    on $h import -window root -crop "$geo" "$2"
}
cells() { # host: the 64 cells as seen on its screen
    shoot "$1" "$work/shot$1.png" && "$tool" grid "$work/shot$1.png" "${menu[$1]}"
}
wait_cells() { # host expected [seconds]
    local seen=
    for _ in $(seq $((${3:-15} * 5))); do
        seen=$(cells "$1")
        [ "$seen" = "$2" ] && return 0
        sleep 0.2
    done
    fail "${hosts[$1]} shows $seen, expected $2 after moves ${moves[*]:-}"
}
shown_windows() { # host: how many windows are shown on its screen
    on "$1" timeout 5 xdotool search --onlyvisible --name '' 2>/dev/null | wc -l
}
more_shown() { [ "$(shown_windows "$1")" -gt "$2" ]; } # host count
menu_key() { # host letter key: on host's board, the menu of Alt+letter and its item's key
    local before
    on "$1" xdotool windowfocus --sync "${board[$1]}" 2>/dev/null
    before=$(shown_windows "$1")
    on "$1" xdotool key --clearmodifiers "alt+$2"
    # The item's key goes to the menu once it is shown.
    wait_until 20 more_shown "$1" "$before" || fail "${hosts[$1]}: the menu of Alt+$2 did not open"
    on "$1" xdotool key "$3"
}
# open_challenge_window: host 0's 挑戦状 from its menu; its id in $challenge
open_challenge_window() {
    menu_key 0 f c
    challenge=$(window_named 0 '挑戦状')
    [ -n "$challenge" ]
}
window_named() { # host name: the newest visible window of that caption
    find_window 15 on "$1" timeout 2 xdotool search --onlyvisible --name "$2" | tail -1
}
# row_shows WINDOW ROW: whether that row of host 0's challenge window's list has text on it
row_shows() {
    local mean
    mean=$(on 0 import -window "$1" -crop "200x11+18+$((17 + $2 * 15))" +repage png:- 2>/dev/null \
        | convert png:- -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "$mean" ] && awk -v m="$mean" 'BEGIN { exit !(m < 0.98) }'
}
click() { # host window x y
    on "$1" xdotool mousemove --window "$2" "$3" "$4" click 1
    sleep 0.2
}
click_cell() { # host index
    local i=$(($2 - 1))
    click "$1" "${board[$1]}" $((7 + (i % 8) * 21 + 11)) $((${menu[$1]} + 7 + (7 - i / 8) * 21 + 11))
}
play_cell() { # host index: click until the stone shows (a click while the board is still
    # locked at the end of the previous move is ignored, as it should be)
    local before
    before=$(cells "$1")
    for _ in 1 2 3 4 5; do
        click_cell "$1" "$2"
        for _ in $(seq 8); do
            [ "$(cells "$1")" != "$before" ] && return 0
            sleep 0.2
        done
    done
    fail "${hosts[$1]} took no move at cell $2"
}

# challenge_and_accept: the first entry of host 0's open challenge window $challenge gets a
# letter; host 1 opens it and accepts (ﾉｰﾏﾙ, host 1 moves first as red); host 0 sees the reply.
challenge_and_accept() {
    local letter reply
    click 0 "$challenge" 60 20        # the first entry of lstRunCompList
    click 0 "$challenge" 189 238      # 送る
    letter=$(window_named 1 '挑戦状')
    [ -n "$letter" ] || fail "no letter reached ${hosts[1]}"
    click 1 "$letter" 189 88          # 開封
    click 1 "$letter" 189 427         # 送る: accept, ﾉｰﾏﾙ, host 1 moves first
    reply=$(window_named 0 '挑戦状')
    [ -n "$reply" ] || fail "no reply reached ${hosts[0]}"
}

# play_moves COUNT: the match from its start, COUNT moves (0: to its end) chosen by the computer
# player, each played at the host whose turn it is and seen on both screens. Sets `moves` and
# `state` (e2e_tool play's answer after the last move).
play_moves() {
    local count=$1 host expected side move
    moves=()
    state=$("$tool" play 1)
    wait_cells 0 "${state%% *}"
    wait_cells 1 "${state%% *}"
    for _ in $(seq 70); do
        read -r expected side move <<<"$state"
        [ "$side" = 0 ] && break
        [ "$count" -gt 0 ] && [ "${#moves[@]}" -ge "$count" ] && break
        host=$([ "$side" = 1 ] && echo 1 || echo 0)
        play_cell "$host" "$move"
        moves+=("$move")
        state=$("$tool" play 1 "${moves[@]}") || fail "illegal move list ${moves[*]}"
        [ "${state#* }" = "0 0" ] && break # the last move: its result box covers the board
        wait_cells "$host" "${state%% *}"
        wait_cells $((1 - host)) "${state%% *}"
    done
}
