#!/bin/bash
# SPDX-License-Identifier: MIT
# As root: installs the Debian package with dpkg into a scratch root (its post-install step
# runs outside a chroot, with DPKG_ROOT naming the scratch root), then starts the installed
# program as the ordinary user nobody, under Xvfb in a network namespace of its own, and sees
# UDP 1001 and 1002 bound. A copy without the capability must fail to bind them and say so.
#   debian_install.sh <build dir>
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"

[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit $SKIP; }
unshare --net true 2>/dev/null || { echo "SKIP: no network namespaces here"; exit $SKIP; }
user=$(id -u nobody) || { echo "SKIP: no user nobody"; exit $SKIP; }

deb=$(build_deb "$build") || exit 1
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
# The scratch root holds no dependencies; the program uses the machine's own libraries.
dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null -i "$deb" \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
[ "$(dpkg --root="$root" -s tekkoro 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed" ] \
    || fail "not installed: $(cat "$work/dpkg.log")"
program=$root/usr/games/tekkoro
getcap "$program" | grep -q 'cap_net_bind_service=ep' || fail "no capability on $program: $(getcap "$program")"
echo "installed, $(getcap "$program")"

# Without the capability (a plain copy drops it) an ordinary user cannot bind the ports.
mkdir "$work/plain"
cp "$program" "$work/plain/tekkoro"
[ -z "$(getcap "$work/plain/tekkoro")" ] || fail "the copy kept the capability"
unshare --net "$here/program_in_namespace.sh" "$work/plain/tekkoro" unbound "$user" \
    || fail "the copy without the capability"
unshare --net "$here/program_in_namespace.sh" "$program" bound "$user" \
    || fail "the installed program as user $user"

dpkg --root="$root" --force-script-chrootless --log=/dev/null -r tekkoro >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
left=$(find "$root/usr" ! -type d 2>/dev/null)
[ -z "$left" ] || fail "files left after removal: $left"
echo "installed, ran as user $user with both ports, removed"
