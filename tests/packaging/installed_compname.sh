#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs into a temporary prefix and checks, with the installed program in a network
# namespace of its own, where its challenge window finds Compname.DAT.
#   installed_compname.sh <build dir>
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"

for cmd in Xvfb xdotool; do
    command -v "$cmd" >/dev/null || { echo "SKIP: $cmd is missing"; exit $SKIP; }
done
install_for_namespace "$build"
"${namespace[@]}" "$here/compname_in_namespace.sh" "$work/prefix" || fail "Compname.DAT lookup"
