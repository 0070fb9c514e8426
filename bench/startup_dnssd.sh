#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up of tekkoro before and after it talked to the desktop's DNS-SD service, each with an
# avahi-daemon running (a computer of the tests' home network, tests/e2e/lan_lab/lab, with its
# own system bus and daemon) and without one (no system bus at all). As root.
#   bench/startup_dnssd.sh [build dir, default build/default] [runs, default 15]
# BEFORE=<revision> names the build compared against (default: the revision before);
# BEFORE_BUILD=<folder> takes a build of it made already.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=${1:-build/default}
runs=${2:-15}
before_rev=${BEFORE:-c289af7e5a775ea4eb82ed8f973224b586cc13d4}
[ "$(id -u)" -eq 0 ] || { echo "startup_dnssd: skipped, the home network's computers need root"; exit 0; }
git -C "$source" cat-file -e "$before_rev^{commit}" 2>/dev/null \
    || { echo "startup_dnssd: revision $before_rev is not in this clone" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
lab="$source/tests/e2e/lan_lab/lab $work/lab"
cleanup() {
    $lab down >/dev/null 2>&1
    git -C "$source" worktree remove --force "$work/before" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

before_program=${BEFORE_BUILD:+$BEFORE_BUILD/src/program/tekkoro}
if [ -z "$before_program" ]; then
# The same build type as the build measured, only the program.
git -C "$source" worktree add --detach "$work/before" "$before_rev" >/dev/null 2>&1 \
    || { echo "startup_dnssd: cannot check out $before_rev" >&2; exit 1; }
type=$(awk -F= '/^CMAKE_BUILD_TYPE:/{print $2}' "$build/CMakeCache.txt")
cmake -S "$work/before" -B "$work/before/build" -G Ninja -DCMAKE_BUILD_TYPE="${type:-RelWithDebInfo}" \
    -DTEKKORO_TESTS=OFF -DTEKKORO_BENCH=OFF >/dev/null \
    && cmake --build "$work/before/build" -j6 --target tekkoro >/dev/null \
    || { echo "startup_dnssd: the build of $before_rev failed" >&2; exit 1; }
before_program=$work/before/build/src/program/tekkoro
fi

$lab up 2 >/dev/null || { echo "startup_dnssd: the lab's computers did not come up" >&2; exit 1; }
figure1() { # program prefix... -> one start-up in ms
    local program=$1
    shift
    env -u DBUS_SYSTEM_BUS_ADDRESS STARTUP_BARE=no STARTUP_TEKKORO="$program" \
        STARTUP_PREFIX="$*" "$here/startup.sh" "$build" 1 2>/dev/null \
        | awk '/^tekkoro/{print $3}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# The four in turn, one start each round, so that a machine busy for a while weighs on all alike.
: >"$work/before-none"; : >"$work/before-daemon"; : >"$work/after-none"; : >"$work/after-daemon"
for i in $(seq "$runs"); do
    for side in before after; do
        program=$([ $side = before ] && echo "$before_program" || echo "$build/src/program/tekkoro")
        # Without a daemon: no system bus for the program to find one on.
        figure1 "$program" env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent >>"$work/$side-none"
        figure1 "$program" $lab run alpha >>"$work/$side-daemon"
    done
    echo "round $i: $(paste -d' ' "$work"/before-none "$work"/before-daemon "$work"/after-none "$work"/after-daemon | tail -1)" >&2
done
declare -A ms
for f in before-none before-daemon after-none after-daemon; do ms[$f]=$(median <"$work/$f"); done
printf 'start-up (median of %d, ms)   no daemon   avahi-daemon\n' "$runs"
printf '  before (%s)        %8s   %12s\n' "${before_rev:0:7}" "${ms[before-none]}" "${ms[before-daemon]}"
printf '  after                    %8s   %12s\n' "${ms[after-none]}" "${ms[after-daemon]}"
awk -v a="${ms[before-none]}" -v b="${ms[after-none]}" -v c="${ms[before-daemon]}" \
    -v d="${ms[after-daemon]}" 'BEGIN {
        printf "  after - before: %+.1f ms without a daemon, %+.1f ms with one\n", b - a, d - c }'
