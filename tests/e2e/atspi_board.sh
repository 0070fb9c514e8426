#!/bin/bash
# SPDX-License-Identifier: MIT
# The real program as a screen reader meets it: its own Xvfb, session bus and AT-SPI bus, and a
# pyatspi client that reads the board and plays a whole game by the keyboard (or another client
# of this folder, given third).
#   atspi_board.sh <tekkoro> <artefact folder> [client.py] [level]
# A level (0..4) has the client choose the computer's level first, by the keyboard too.
set -u
here=$(dirname "$0")
. "$here/x_session.sh"
program=$1
artefacts=$2
client=${3:-atspi_board.py}
export ATSPI_LEVEL=${4:-}
mkdir -p "$artefacts"
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || ! command -v dbus-run-session >/dev/null \
    || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "FAIL: needs python3-pyatspi, dbus-daemon and at-spi2-core (scripts/install-deps test)" >&2
    exit 1
fi
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 800x600 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM
# The settings would say whether assistive technology is wanted; here it always is.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0

# The program's UDP ports are its own where a network namespace can be made (as root): a copy
# or another suite elsewhere on the machine holding them would bring up the box about them.
# X is reached through its socket file, the buses live inside with their clients.
private_network=()
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    private_network=(unshare -n)
fi

# Inside its own session bus: the AT-SPI bus is started on demand by the bus launcher.
"${private_network[@]}" dbus-run-session -- bash -c '
    set -u
    . "$1/x_session.sh"
    "$2" >"$4/program.out" 2>"$4/program.err" &
    pid=$!
    trap "kill -9 $pid 2>/dev/null" EXIT
    win=$(find_window 60 timeout 2 xdotool search --all --pid "$pid" --name "ﾃｯｺﾛ" | head -1)
    [ -n "$win" ] || { echo "FAIL: no board window" >&2; cat "$4/program.err" >&2; exit 1; }
    /usr/bin/python3 "$1/$5" "$pid" "$win" "$3"
    code=$?
    [ $code = 0 ] || cat "$4/program.err" >&2
    exit $code
' atspi "$here" "$program" "$artefacts" "$work" "$client"
