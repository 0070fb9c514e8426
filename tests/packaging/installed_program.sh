#!/bin/bash
# SPDX-License-Identifier: MIT
# Starts the program from a temporary install prefix once, under Xvfb in a network namespace
# of its own (a user namespace provides it when not root), and sees its board window.
#   installed_program.sh <build dir>
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"

install_for_namespace "$build"
"${namespace[@]}" "$here/program_in_namespace.sh" "$work/prefix/games/tekkoro" any self \
    || fail "the installed program"
