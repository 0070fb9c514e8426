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
