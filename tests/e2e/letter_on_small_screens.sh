#!/bin/bash
# SPDX-License-Identifier: MIT
# The real program on small screens: a challenge letter arrives as a datagram, its window opens
# centred at its sealed height, and after "開封" the whole opened window lies inside the screen's
# available area, moved up no more than needed. 800 x 600, and 1366 x 768 with a panel of 40
# pixels at the bottom (the work area a desktop announces on the root window).
#   letter_on_small_screens.sh <tekkoro> <artefact folder>
# Needs root for a network and host name of its own; skipped (77) without.
set -u
if [ "${TEKKORO_OWN_NAMESPACE:-}" != 1 ]; then
    unshare -n -u true 2>/dev/null || { echo "SKIP: no network namespace (needs root)"; exit 77; }
    TEKKORO_OWN_NAMESPACE=1 exec unshare -n -u "$0" "$@"
fi
. "$(dirname "$0")/x_session.sh"
program=$1
artefacts=$2
mkdir -p "$artefacts"
ip link set lo up
hostname ALPHA
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
copy=
cleanup() {
    [ -n "$copy" ] && kill -9 "$copy" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/err" ] && cat "$work/err" >&2
    exit 1
}
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work"

# check SIZE WORKAREA_HEIGHT SHOT
check() {
    local size=$1 areaHeight=$2 shot=$3 win y h centred bottom holder=
    start_xvfb "$size" || fail "Xvfb did not start"
    local width=${size%x*}
    if [ "$areaHeight" != "${size#*x}" ]; then
        # What a desktop with a bottom panel announces, there before the program starts. Xvfb
        # forgets the root's properties when its last client leaves: a client stays connected.
        xprop -root -spy _NET_WORKAREA >/dev/null 2>&1 &
        holder=$!
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $width, $areaHeight"
        wait_until 10 sh -c "xprop -root _NET_WORKAREA | grep -q '= 0, 0, $width, $areaHeight\$'" \
            || fail "$size: the work area was not set"
    fi
    "$program" >"$work/out" 2>"$work/err" &
    copy=$!
    [ -n "$(find_window 15 timeout 2 xdotool search --all --pid "$copy" --name 'ﾃｯｺﾛ')" ] \
        || fail "$size: no board window"
    printf 'CHALLENGER,ALPHA,BRAVO,%s' "一局どうですか" >/dev/udp/127.0.0.1/1002 \
        || fail "$size: the letter was not sent"
    win=$(find_window 15 timeout 2 xdotool search --all --pid "$copy" --name '^挑戦状$' | head -1)
    [ -n "$win" ] || fail "$size: no letter window"

    # Sealed: centred in the available area.
    sealed_in_place() {
        h=$(field "$win" Height)
        y=$(field "$win" 'Absolute upper-left Y')
        centred=$(((areaHeight - 1) / 2 - h / 2))
        viewable "$win" && [ "$h" -lt 200 ] && [ "$y" = "$centred" ]
    }
    wait_until 10 sealed_in_place \
        || fail "$size: sealed letter $h high at y=$y, centred is $centred"

    # Opened: taller, and moved up just enough to end at the area's bottom edge (or left where
    # it is when it fits).
    xdotool mousemove --window "$win" 189 88 click 1
    opened_in_place() {
        h=$(field "$win" Height)
        y=$(field "$win" 'Absolute upper-left Y')
        bottom=$((y + h))
        [ "$h" -gt 400 ] || return 1
        if [ $((centred + h)) -le "$areaHeight" ]; then
            [ "$y" = "$centred" ]
        else
            [ "$bottom" = "$areaHeight" ]
        fi
    }
    wait_until 10 opened_in_place || {
        [ "$h" -gt 400 ] || fail "$size: the letter did not open (height $h)"
        fail "$size: opened letter spans y=$y..$bottom; centred at $centred, the area ends at $areaHeight"
    }
    [ "$y" -ge 0 ] || fail "$size: opened letter above the screen (y=$y)"
    echo "$size, available height $areaHeight: sealed at y=$centred, opened ${h} px high at y=$y"
    [ -n "$shot" ] && { import -window root "$artefacts/$shot" || fail "screenshot $shot"; }

    kill -9 "$copy"
    wait "$copy" 2>/dev/null
    copy=
    [ -n "$holder" ] && { kill "$holder"; wait "$holder" 2>/dev/null; }
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

check 800x600 600 letter_opened_800x600.png
check 1366x768 728 letter_opened_1366x768_panel.png
echo "all checks passed"
