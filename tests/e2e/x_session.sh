# SPDX-License-Identifier: MIT
# Sourced by the tests that run the program on a real X server.

# xdotool matches window names in the locale's character set: under the POSIX locale of a
# fresh install a Japanese title matches nothing. The tests' own locale, whatever the caller's.
export LC_ALL=C.UTF-8
unset LANGUAGE
# The program talks to the system bus's DNS-SD daemon; a test's copy must not publish itself or
# browse on the machine's own network through the machine's daemon. Tests that bring their own
# daemon (the LAN lab) give their copies the computer's bus.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/tekkoro-test-no-system-bus

# start_xvfb SIZE [COMMAND PREFIX...]: starts an Xvfb of its own, sets DISPLAY and xvfb_pid.
# The display number is chosen here, not with -displayfd: an Xvfb started in another network
# namespace does not see the abstract sockets of the others, so with -displayfd it may take
# a number in use, remove that server's socket file and then die on its lock. With a number
# given, Xvfb takes the lock first and leaves others alone; a taken number is tried again.
start_xvfb() {
    local size=$1 n tries
    shift
    n=$((20 + RANDOM % 400))
    for tries in $(seq 20); do
        n=$((n + 1))
        # A number is taken while the server named in its lock lives. A lock left by a server
        # that was killed is no obstacle: Xvfb removes it itself. Skipping those too ran out of
        # tries on a machine where earlier runs had left hundreds.
        if [ -e "/tmp/.X$n-lock" ] \
            && kill -0 "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" 2>/dev/null; then
            continue
        fi
        # -noreset: the server stays as it is when its last client goes (a test kills copies
        # of the program between its cases) instead of tearing down and setting up again.
        "$@" Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        # As long as our server lives it may still be starting (a busy machine can take many
        # seconds over its keymap); only a server that died on a taken number sends us on.
        for _ in $(seq 1200); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            # The server that answers must be ours: one that another test started on the same
            # number a moment earlier answers too, while ours dies on its lock.
            if "$@" xdpyinfo -display ":$n" >/dev/null 2>&1 \
                && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    done
    xvfb_pid=
    return 1
}

# xdotool's search can hang when a window goes away while it looks (as when another copy has
# just ended), so it is asked in short tries.
#   find_window SECONDS COMMAND...   prints what COMMAND (a `timeout 2 xdotool search` without
#                                    --sync) finds first within SECONDS; fails when it finds none
find_window() {
    local end=$((SECONDS + $1)) found
    shift
    while [ "$SECONDS" -lt "$end" ]; do
        found=$("$@" 2>/dev/null)
        [ -n "$found" ] && { printf '%s\n' "$found"; return 0; }
        sleep 0.25
    done
    return 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails
# when it has not within SECONDS.
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# field WINDOW KEY: a value of xwininfo's for the window (Width, Height, Absolute upper-left Y).
field() { xwininfo -id "$1" | awk -v k="$2" '$0 ~ k {print $NF}'; }

# viewable WINDOW: whether the window is mapped and shown.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
