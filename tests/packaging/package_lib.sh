# SPDX-License-Identifier: MIT
# Shared by the packaging tests (bash): failure reports, a scratch folder, the package build.

# The files checked here are UTF-8 whatever the caller's locale: read them in a UTF-8 one.
export LC_ALL=C.UTF-8
unset LANGUAGE
# The program talks to the system bus's DNS-SD daemon; a test's copy must not publish itself or
# browse on the machine's own network through the machine's daemon. Tests that bring their own
# daemon (the LAN lab) give their copies the computer's bus.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/tekkoro-test-no-system-bus

SKIP=77
work=$(mktemp -d)
chmod 755 "$work"
cleanup_hooks=()
cleanup() {
    local hook
    for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# install_for_namespace <build dir>: the build installed into $work/prefix, and `namespace` the
# command that runs in a network namespace of its own (a user namespace provides it when not
# root); skips when no namespace can be made.
install_for_namespace() {
    if [ "$(id -u)" = 0 ]; then
        namespace=(unshare --net)
    else
        namespace=(unshare --user --map-root-user --net)
    fi
    "${namespace[@]}" true 2>/dev/null || { echo "SKIP: no network namespace available"; exit $SKIP; }
    cmake --install "$1" --prefix "$work/prefix" >"$work/install.log" 2>&1 \
        || { cat "$work/install.log" >&2; fail "cmake --install"; }
}

# has <text> <pattern...>: every fixed-string pattern occurs in text
has() {
    local text=$1
    shift
    local p
    for p in "$@"; do
        grep -qF -- "$p" <<<"$text" || fail "missing '$p' in:
$text"
    done
}

# cache_value <build dir> <name>: a string the build was configured with
cache_value() {
    sed -n "s/^$2:STRING=//p" "$1/CMakeCache.txt"
}

# build_deb <build dir>: the package from that build, made in a folder of this test's own so
# that tests running at the same time never share cpack's staging area. Prints its path.
build_deb() {
    local out=$work/package
    cpack --config "$1/CPackConfig.cmake" -G DEB -B "$out" >"$work/cpack.log" 2>&1 \
        || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    local debs=("$out"/tekkoro_*.deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $out: ${debs[*]}"
    echo "${debs[0]}"
}
