# SPDX-License-Identifier: MIT
# Sourced by the tests that make computers of their own out of network namespaces.

# netns_remove name...: ends what still runs in each namespace, then removes it and the hosts
# file that `ip netns exec` lays over /etc/hosts there.
netns_remove() {
    local n
    for n in "$@"; do
        ip netns pids "$n" 2>/dev/null | xargs -r kill -9 2>/dev/null
        ip netns del "$n" 2>/dev/null
        rm -rf "/etc/netns/$n"
    done
}

# netns_pair NS_A NS_B DEV_A DEV_B: two computers of their own, joined by a veth pair (DEV_A in
# NS_A, DEV_B in NS_B), each with loopback and its end up and a folder for the hosts file that
# `ip netns exec` lays over /etc/hosts. The addresses are the caller's.
netns_pair() {
    ip netns add "$1" && ip netns add "$2" || return 1
    ip link add "$3" type veth peer name "$4" || return 1
    ip link set "$3" netns "$1" && ip link set "$4" netns "$2" || return 1
    ip -n "$1" link set "$3" up && ip -n "$2" link set "$4" up || return 1
    local n
    for n in "$1" "$2"; do
        ip -n "$n" link set lo up || return 1
        mkdir -p "/etc/netns/$n"
    done
}
