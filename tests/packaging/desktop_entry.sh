#!/bin/sh
# SPDX-License-Identifier: MIT
# The desktop entry as the tree ships it, read as a desktop's menu and search read it: the game's
# names and the words it is found by, in English and in Japanese. Nothing is installed.
#   desktop_entry.sh <desktop entry>
set -eu
desktop=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
# A list of the desktop entry format: each item ends with ';'.
items() { printf '%s' "$1" | tr ';' '\n' | sed '/^$/d'; }

while IFS='|' read -r name want; do
    [ "$(key "$name")" = "$want" ] || fail "$name is '$(key "$name")', want '$want'"
done <<EOT
Name\[ja\]|ﾃｯｺﾛ
GenericName\[ja\]|リバーシ
Categories|Game;BoardGame;
EOT

# Searching the desktop's menu for the game's Japanese name, or its English one, finds it; so
# does each English keyword's Japanese counterpart.
for lang in '' '\[ja\]'; do
    words=$(key "Keywords$lang")
    shown=$(printf 'Keywords%s' "$lang" | tr -d '\\')
    [ -n "$words" ] || fail "no $shown"
    case "$words" in *';') ;; *) fail "$shown '$words' does not end with ';'" ;; esac
    [ -z "$(items "$words" | sort | uniq -d)" ] || fail "$shown repeats a word: $words"
done
items "$(key 'Keywords\[ja\]')" | grep -qx 'リバーシ' || fail "Keywords[ja] lacks リバーシ"
items "$(key Keywords)" | grep -qix 'reversi' || fail "Keywords lacks reversi"
english=$(items "$(key Keywords)" | wc -l)
japanese=$(items "$(key 'Keywords\[ja\]')" | wc -l)
[ "$english" -eq "$japanese" ] || fail "$english English keywords but $japanese Japanese ones"
echo "desktop entry: names, categories and keywords in both languages"
