#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up, memory and CPU of tekkoro against a bare Qt window, in a private Xvfb.
#   bench/startup.sh [build dir, default build/default] [runs, default 5]
# STARTUP_TEKKORO=path measures another build of tekkoro (with the build dir's helpers);
# STARTUP_PREFIX="command ..." starts the programs under that command (such as a computer of
# the LAN lab, to have a DNS-SD daemon); STARTUP_BARE=no measures tekkoro's start-up alone.
# Start-up is exec to the first painted window, read from Xvfb's frame buffer by first_paint
# (the board's blue cells, the bare window's black); CPU times come from schedstat
# (nanoseconds, all threads).
set -u
# Like a desktop session, with a session bus: without one, the first accessibility query of
# either program forks dbus-launch, a cost no desktop user sees.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
build=${1:-build/default}
runs=${2:-5}
tekkoro=${STARTUP_TEKKORO:-$build/src/program/tekkoro}
read -r -a prefix <<<"${STARTUP_PREFIX:-}"
bare=$build/bench/bare_window
first_paint=$build/bench/first_paint
[ -x "$tekkoro" ] && [ -x "$bare" ] && [ -x "$first_paint" ] \
    || { echo "build $tekkoro, $bare and $first_paint first" >&2; exit 2; }
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A white root, so that the windows' first paint shows in the frame buffer file.
mkdir "$work/fb"
Xvfb -displayfd 3 -screen 0 400x400x24 -wr -fbdir "$work/fb" -nolisten tcp \
    3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORM

cpu_ns() { # all threads of a process
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
    echo $total
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

measure() { # program name colour -> "startup_ms rss_kib idle_ms move_pct"
    local startup win rss c0 c1 move=-
    read -r app startup < <("${prefix[@]}" "$first_paint" "$work/fb/Xvfb_screen0" "$3" "$1")
    # xdotool can hang when a window goes away while it looks: keep each try short.
    local tries=0
    until win=$(timeout 1 xdotool search --all --onlyvisible --pid "$app" --name "$2" 2>/dev/null | head -1) \
        && [ -n "$win" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || { echo "no window of $1 (pid $app)" >&2; exit 1; }
        sleep 0.01
    done
    if [ "${STARTUP_BARE:-yes}" = no ]; then
        kill "$app"
        while kill -0 "$app" 2>/dev/null; do sleep 0.01; done
        app=
        echo "$startup - - -"
        return
    fi
    sleep 1
    rss=$(awk '/VmRSS/{print $2}' /proc/"$app"/status)
    c0=$(cpu_ns "$app")
    sleep 10
    c1=$(cpu_ns "$app")
    if [ "$2" = 'ﾃｯｺﾛ' ]; then
        # Player type 2 and Start: the computer's opening move with its real pauses.
        xdotool windowfocus --sync "$win"
        xdotool key --clearmodifiers alt+s; sleep 0.2; xdotool key p; sleep 0.2
        xdotool key Down Return; sleep 0.5
        local m0 w0 m1 w1
        xdotool key --clearmodifiers alt+f; sleep 0.2
        m0=$(cpu_ns "$app"); w0=$(date +%s%N)
        xdotool key s
        sleep 1.3
        m1=$(cpu_ns "$app"); w1=$(date +%s%N)
        move=$(awk -v c=$((m1 - m0)) -v w=$((w1 - w0)) 'BEGIN {printf "%.2f", 100 * c / w}')
    fi
    # first_paint started it, so it is not this shell's child to wait for.
    kill "$app"
    while kill -0 "$app" 2>/dev/null; do sleep 0.01; done
    app=
    echo "$startup $rss $(((c1 - c0) / 1000000)) $move"
}

: >"$work/tekkoro"; : >"$work/bare"
for i in $(seq "$runs"); do
    measure "$tekkoro" 'ﾃｯｺﾛ' 0000ff >>"$work/tekkoro"
    [ "${STARTUP_BARE:-yes}" = no ] || measure "$bare" '^bare$' 000000 >>"$work/bare"
    echo "run $i: tekkoro $(tail -1 "$work/tekkoro") | bare $(tail -1 "$work/bare")" >&2
done
[ "${STARTUP_BARE:-yes}" = no ] && {
    printf 'tekkoro  startup %6s ms\n' "$(cut -d' ' -f1 "$work/tekkoro" | median)"
    exit 0
}
for f in tekkoro bare; do
    printf '%-8s startup %6s ms  RSS %7s KiB  idle CPU %4s ms/10 s  move CPU %s %%\n' "$f" \
        "$(cut -d' ' -f1 "$work/$f" | median)" "$(cut -d' ' -f2 "$work/$f" | median)" \
        "$(cut -d' ' -f3 "$work/$f" | median)" "$(cut -d' ' -f4 "$work/$f" | grep -v - | median)"
done
t=$(cut -d' ' -f1 "$work/tekkoro" | median)
b=$(cut -d' ' -f1 "$work/bare" | median)
awk -v t="$t" -v b="$b" 'BEGIN {printf "start-up tekkoro / bare: %.2f\n", t / b}'
