#!/bin/bash
# SPDX-License-Identifier: MIT
# tekkoro --help and --version: they print and end, with no display at all (as over ssh) and
# beside a running copy, which keeps its board, its lock and its ports; neither one makes a
# file in the runtime folder. An unknown option or an argument is one line on standard error
# and a non-zero exit. Qt's own options (-platform) still start the game.
#   command_line.sh <tekkoro> <e2e_tool> <version>
set -u
# The running copy takes UDP 1001 and 1002: a network of its own where root may make one.
if [ "${TEKKORO_OWN_NAMESPACE:-}" != 1 ] && unshare -n true 2>/dev/null; then
    TEKKORO_OWN_NAMESPACE=1 exec unshare -n "$0" "$@"
fi
[ "${TEKKORO_OWN_NAMESPACE:-}" = 1 ] && ip link set lo up
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_session.sh"
. "$here/match_steps.sh"
program=$1
tool=$2
version=$3
work=$(mktemp -d)
chmod 700 "$work"
mkdir "$work/run"
chmod 700 "$work/run"
xvfb_pid=
pids=()
cleanup() {
    # TERM, not KILL: a `timeout` killed outright leaves its program running.
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.err; do [ -s "$f" ] && { echo "== $f"; cat "$f"; } >&2; done
    exit 1
}

# bare ARGS...: the program with no display of any kind and a runtime folder of its own;
# its output in $work/out and $work/err, its exit status in $status.
bare() {
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" LC_ALL=C.UTF-8 \
        timeout 60 "$program" "$@" >"$work/out" 2>"$work/err"
    status=$?
}
help_text_ok() {
    head -1 "$work/out" | grep -qx 'Usage: tekkoro \[options\]' \
        && grep -q -- '-h, --help' "$work/out" && grep -q -- '-v, --version' "$work/out"
}
runtime_listing() { (cd "$work/run" && find . -printf '%p %i %T@\n' | sort); }

# 1. No display at all.
for option in --version -v; do
    bare "$option"
    [ "$status" = 0 ] || fail "$option without a display: exit $status"
    [ "$(cat "$work/out")" = "tekkoro $version" ] || fail "$option printed '$(cat "$work/out")'"
    [ -s "$work/err" ] && fail "$option wrote on standard error: $(cat "$work/err")"
done
for option in --help -h; do
    bare "$option"
    [ "$status" = 0 ] || fail "$option without a display: exit $status"
    help_text_ok || fail "$option printed: $(cat "$work/out")"
    [ -s "$work/err" ] && fail "$option wrote on standard error: $(cat "$work/err")"
done
[ -z "$(runtime_listing | grep -v '^\. ')" ] || fail "help or version made files: $(runtime_listing)"
for wrong in --bogus -x extra; do
    bare $wrong
    [ "$status" != 0 ] || fail "'$wrong' was accepted"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "'$wrong' said: $(cat "$work/err")"
    grep -q -- "${wrong##*-}" "$work/err" || fail "the error does not name '$wrong': $(cat "$work/err")"
    grep -q '^tekkoro: ' "$work/err" || fail "the error does not start with the program: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "'$wrong' wrote on standard output: $(cat "$work/out")"
done
echo "without a display: --version, -v, --help, -h print and end; --bogus, -x, extra are refused"

# 2. Beside a running copy, which keeps its board as it is, its lock and its ports.
start_xvfb 800x600 || fail "Xvfb did not start"
export XDG_RUNTIME_DIR="$work/run"
unset QT_QPA_PLATFORM
"$program" >"$work/running.out" 2>"$work/running.err" &
running=$!
pids+=("$running")
hosts=(here)
on() { shift; "$@"; }
board=("$(find_window 20 timeout 2 xdotool search --all --pid "$running" --name 'ﾃｯｺﾛ' | head -1)")
[ -n "${board[0]}" ] || fail "the running copy shows no board"
sized() { [ "$(field "${board[0]}" Height)" -gt 207 ]; }
wait_until 20 sized || fail "the board has no menu bar"
menu=($(($(field "${board[0]}" Height) - 207)))
state=$("$tool" play 1)
wait_cells 0 "${state%% *}"
menu_key 0 f s
read -r _ _ move <<<"$state"
play_cell 0 "$move"
# The computer's reply too: the board then waits for the player.
read -r _ _ reply <<<"$("$tool" play 1 "$move")"
state=$("$tool" play 1 "$move" "$reply")
wait_cells 0 "${state%% *}" 30
before=$(cells 0)
listing=$(runtime_listing)
bound() { ss -Hulnp 2>/dev/null | grep "pid=$running," | awk '{print $4}' | sort | tr '\n' ' '; }
ports=$(bound)
case $ports in *0.0.0.0:1001*0.0.0.0:1002*) ;; *) fail "the running copy does not hold ports 1001 and 1002: $ports" ;; esac
for option in --version --help; do
    timeout 60 "$program" "$option" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = 0 ] || fail "$option beside a running copy: exit $status"
    case $option in
    --version) [ "$(cat "$work/out")" = "tekkoro $version" ] || fail "$option printed '$(cat "$work/out")'" ;;
    --help) help_text_ok || fail "$option printed: $(cat "$work/out")" ;;
    esac
done
kill -0 "$running" 2>/dev/null || fail "the running copy ended"
[ "$(cells 0)" = "$before" ] || fail "the running copy's board changed: $(cells 0), was $before"
[ "$(timeout 5 xdotool search --all --pid "$running" --name 'ﾃｯｺﾛ' | head -1)" = "${board[0]}" ] \
    || fail "the running copy's board window is not the one it had"
[ -z "$(timeout 5 xdotool search --onlyvisible --name '^Tekkoro$' 2>/dev/null)" ] \
    || fail "a box showed, as for a second copy"
[ "$(runtime_listing)" = "$listing" ] || fail "the runtime folder changed: $(runtime_listing), was $listing"
[ "$(bound)" = "$ports" ] || fail "the running copy's ports changed: $(bound), were $ports"
echo "beside a running copy: --version and --help print and end; its board $before stays"
kill "$running"
wait "$running" 2>/dev/null

# 3. Qt's own options are left for Qt: the game starts with them.
lock_taken() { [ -n "$(ls "$work/run")" ]; }
rm -rf "${work:?}/run"/*
timeout 60 "$program" -platform offscreen >"$work/offscreen.out" 2>"$work/offscreen.err" &
pids+=($!)
wait_until 30 lock_taken || fail "tekkoro -platform offscreen did not start the game"
echo "PASS: help and version with no display and beside a running copy; wrong options refused;" \
    "Qt's -platform still starts the game"
