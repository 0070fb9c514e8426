#!/bin/bash
# SPDX-License-Identifier: MIT
# Debian's own checks on the package: lintian, pedantic, with its informational and
# experimental tags shown, reports no error and no warning.
#   lintian.sh <build dir>
set -u
build=$1
source "$(dirname "$0")/package_lib.sh"

deb=$(build_deb "$build") || exit 1
# Lintian reads the package as it is; its own profile, whatever the caller's configuration.
lintian --no-cfg -EvIL +pedantic "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
[ "$status" = 0 ] || fail "lintian exit $status"
# The same package without its changelog must be refused: lintian really reads this package.
dpkg-deb -R "$deb" "$work/unpacked" && rm "$work/unpacked/usr/share/doc/tekkoro/changelog.gz" \
    && dpkg-deb --root-owner-group -b "$work/unpacked" "$work/without-changelog.deb" >/dev/null \
    || fail "cannot make a package without its changelog"
lintian --no-cfg -EvIL +pedantic "$work/without-changelog.deb" 2>&1 | grep -q '^E: tekkoro: no-changelog' \
    || fail "lintian does not see a missing changelog"
echo "lintian: no error, no warning on $(basename "$deb")"
