#!/bin/bash
# SPDX-License-Identifier: MIT
# Which Compname.DAT the installed program's challenge window reads. For each case the program
# starts under an Xvfb of its own, 挑戦状 is opened from the keyboard (Alt+F, C), and either the
# window stays open (a file was read) or the box about the missing file (titled Tekkoro) comes.
# A folder named Compname.DAT counts as a file that cannot be read, which shows the box too:
# the case with one beside the program proves that folder is looked at before the user's.
# Must run inside a network namespace of its own (the caller uses unshare --net).
#   compname_in_namespace.sh <installed prefix>
set -u
prefix=$1
program=$prefix/games/tekkoro
source "$(dirname "$0")/package_lib.sh"
source "$(dirname "$0")/../e2e/x_session.sh"

ip link set lo up || fail "cannot bring up lo in the namespace"
[ -x "$program" ] || fail "no installed program at $program"

xvfb_pid=
program_pid=
cleanup_hooks+=('[ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null'
    '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null')
start_xvfb 640x480 || fail "Xvfb did not start"

beside=$prefix/games/Compname.DAT
home=$work/home
xdg=$work/xdg
system=$work/system
cleanup_hooks+=('rm -rf "$beside"')

# menu_open PID: a menu of the program is shown beside its board
menu_open() { [ "$(timeout 5 xdotool search --all --pid "$1" --onlyvisible --name '' 2>/dev/null | wc -l)" -ge 2 ]; }

# place <where> <file|folder|none>: puts a Compname.DAT listing localhost there, or a folder
place() {
    local path=$1
    rm -rf "$path"
    mkdir -p "$(dirname "$path")"
    case $2 in
    file) printf 'localhost\r\n' >"$path" ;;
    folder) mkdir "$path" ;;
    none) ;;
    esac
}

# run_case <name> <beside> <xdg> <~/.config> <XDG_CONFIG_HOME set: yes|no> <system> <expect>
# (system: the list for every user, in XDG_CONFIG_DIRS; expect: read|box)
run_case() {
    local name=$1 expect=$7
    place "$beside" "$2"
    place "$xdg/tekkoro/Compname.DAT" "$3"
    place "$home/.config/tekkoro/Compname.DAT" "$4"
    place "$system/b/tekkoro/Compname.DAT" "$6"
    # A runtime folder for each start: no copy ever meets the lock of the one killed before.
    local runtime
    runtime=$(mktemp -d "$work/runtime.XXXX")
    chmod 700 "$home" "$runtime"
    local env_xdg=()
    [ "$5" = yes ] && env_xdg=(XDG_CONFIG_HOME="$xdg")
    env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        DISPLAY="$DISPLAY" XDG_CONFIG_DIRS="$system/a:$system/b" "${env_xdg[@]}" "$program" >"$work/program.out" 2>"$work/program.err" &
    program_pid=$!
    local board
    board=$(find_window 15 timeout 2 xdotool search --all --pid "$program_pid" --name 'ﾃｯｺﾛ' | head -1)
    if [ -z "$board" ]; then
        cat "$work/program.out" "$work/program.err" >&2
        kill -0 "$program_pid" 2>/dev/null || echo "the program has ended" >&2
        timeout 2 xdotool search --all --pid "$program_pid" --name '.' getwindowname %@ >&2
        fail "$name: no board window"
    fi
    # A box before the menu is opened would be about something else.
    [ -z "$(timeout 2 xdotool search --all --pid "$program_pid" --name '^Tekkoro$' 2>/dev/null)" ] \
        || fail "$name: a box before 挑戦状 was opened"

    local challenge= box=
    xdotool windowfocus --sync "$board" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    wait_until 20 menu_open "$program_pid" || fail "$name: the File menu did not open"
    xdotool key c
    challenge=$(find_window 20 timeout 2 xdotool search --all --pid "$program_pid" --name '^挑戦状$' | head -1)
    [ -n "$challenge" ] || fail "$name: 挑戦状 did not open"
    # The discovery runs at the window's first activation; the box, if any, comes right after.
    box=$(find_window 6 timeout 2 xdotool search --all --pid "$program_pid" --name '^Tekkoro$' | head -1)
    local seen=read
    [ -n "$box" ] && seen=box
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended"
    ! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/program.err" \
        || { cat "$work/program.err" >&2; fail "$name: sanitizer report"; }
    kill -9 "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
    [ "$seen" = "$expect" ] || fail "$name: expected '$expect', saw '$seen'"
    echo "ok: $name ($seen)"
}

#        name                                      beside  xdg     ~/.config XDG set system expect
run_case "no file anywhere"                        none    none    none      yes     none   box
run_case "beside the installed program"            file    none    none      yes     none   read
run_case "in XDG_CONFIG_HOME/tekkoro"              none    file    none      yes     none   read
run_case "in ~/.config/tekkoro, no XDG_CONFIG_HOME" none   none    file      no      none   read
run_case "XDG_CONFIG_HOME set: ~/.config not read" none    none    file      yes     none   box
run_case "beside the program is looked at first"   folder  file    file      yes     file   box
run_case "the user's file when none is beside"     none    file    file      yes     file   read
run_case "the system's list, XDG_CONFIG_DIRS"      none    none    none      yes     file   read
run_case "the user's folder before the system's"   none    folder  none      yes     file   box
echo "ok"
