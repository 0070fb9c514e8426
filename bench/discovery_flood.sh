#!/bin/bash
# SPDX-License-Identifier: MIT
# A real computer beside a stranger's flood of the game's DNS-SD service, on the LAN lab's home
# network: charlie floods (bench/mdns_flood.py), then bravo publishes the game's service, and
# the figure is how long after that alpha's browse lists bravo (discovery_watch). Floods:
# 40, 300 and 2,000 services announced by a PTR record alone, and 2,000 valid ones that fill
# the tables. As root.
#   bench/discovery_flood.sh [build dir, default build/default]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
build=${1:-build/default}
watch=$build/bench/discovery_watch
labtool=$source/tests/e2e/lan_lab/lab
[ "$(id -u)" -eq 0 ] || { echo "discovery_flood: skipped, the LAN lab needs root"; exit 0; }
[ -x "$watch" ] || { echo "discovery_flood: $watch is not built" >&2; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
unset DBUS_SYSTEM_BUS_ADDRESS
lab() { "$labtool" "$work/lab" "$@"; }
declare -A pid
cleanup() {
    for p in "${pid[@]}"; do kill "$p" 2>/dev/null; done
    lab down >/dev/null 2>&1
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
listed_at() { # name: the time alpha's browse first listed it, waiting up to 60 s
    for _ in $(seq 600); do
        awk -v n="$1" '$2 == "found" && $3 == n { print $1; exit }' "$work/watch.log" | grep . && return 0
        sleep 0.1
    done
    return 1
}

case_run() { # label mode count
    local label=$1 mode=$2 count=$3 start listed charlie
    lab up 3 >"$work/lab.log" 2>&1 || { echo "discovery_flood: the lab did not come up" >&2; cat "$work/lab.log" >&2; exit 1; }
    charlie=$(lab run alpha getent ahostsv4 charlie.local | awk 'NR == 1 { print $1 }')
    lab run alpha "$watch" >"$work/watch.log" 2>&1 &
    pid[watch]=$!
    if [ "$count" -gt 0 ]; then
        # charlie's own daemon would answer for its name only; the flood speaks for itself.
        lab run charlie sh -c 'kill "$(cat /run/avahi-daemon/pid)"'
        lab run charlie /usr/bin/python3 "$here/mdns_flood.py" "$mode" "$count" "$charlie" >"$work/flood.log" 2>&1 &
        pid[flood]=$!
        # The flood is in, and alpha's daemon has had it: a few seconds, as on a LAN.
        sleep 3
        seen=$(lab run alpha avahi-browse -tp _tekkoro._udp 2>/dev/null | grep -c ';flood[0-9]*;')
    else
        seen=0
    fi
    start=$(now_ms)
    lab run bravo avahi-publish-service -s bravo _tekkoro._udp 1002 compname=bravo >/dev/null 2>&1 &
    pid[bravo]=$!
    if listed=$(listed_at bravo); then
        printf '%-42s bravo listed %5d ms after it published; %4s listed; %4s flood services seen\n' \
            "$label" $((listed - start)) "$(awk '$2 == "found"' "$work/watch.log" | wc -l)" "$seen"
    else
        printf '%-42s bravo NOT listed within 60 s; %4s listed; %4s flood services seen\n' \
            "$label" "$(awk '$2 == "found"' "$work/watch.log" | wc -l)" "$seen"
    fi
    for p in "${pid[@]}"; do kill "$p" 2>/dev/null; done
    pid=()
    lab down >/dev/null 2>&1
}

echo "discovery under a stranger's floods (alpha's browse, charlie floods, bravo starts after)"
case_run "no flood" ptr 0
case_run "40 services of a PTR record alone" ptr 40
case_run "300 services of a PTR record alone" ptr 300
case_run "2,000 services of a PTR record alone" ptr 2000
case_run "2,000 valid services filling the tables" valid 2000
