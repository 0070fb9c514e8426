#!/bin/bash
# SPDX-License-Identifier: MIT
# What a blind player hears: the real program and the real screen reader (Orca) in an Xvfb of
# their own, with their own session and accessibility buses, a private home and settings, and
# speech-dispatcher with an output module of ours (speech_capture.py) writing every spoken text
# to a file. orca_speech.py then plays a short game by keys and compares what was said with what
# the board shows.
#   orca_speech.sh <tekkoro> <artefact folder> [locale]
# With a locale (ja_JP.UTF-8, say) the program and Orca run in it, as on a desktop in that
# language; it is made for the test with localedef, so the machine needs none installed.
set -u
here=$(dirname "$0")
. "$here/x_session.sh"
program=$1
artefacts=$2
desktop_locale=${3:-}
mkdir -p "$artefacts"
if [ ! -x /usr/bin/orca ]; then
    echo "SKIP: Orca is not installed (scripts/install-deps test installs it)"
    exit 77
fi
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || ! command -v dbus-run-session >/dev/null \
    || [ ! -x /usr/libexec/at-spi-bus-launcher ] \
    || ! command -v speech-dispatcher >/dev/null; then
    echo "FAIL: needs python3-pyatspi, dbus-daemon, at-spi2-core and speech-dispatcher" \
        "(scripts/install-deps test)" >&2
    exit 1
fi
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
peer=
cleanup() {
    # Orca's client started speech-dispatcher on its own: it has left its number.
    local speechd
    speechd=$(cat "$work/run/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null)
    [ -n "$speechd" ] && kill "$speechd" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$peer" ] && netns_remove "$na" "$nb"
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 800x600 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
mkdir -p "$work/home" "$work/config/speech-dispatcher" "$work/data" "$work/cache" \
    "$work/run" "$work/orca"
chmod 700 "$work/run"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON SPEECHD_ADDRESS
export NO_AT_BRIDGE=0 GTK_MODULES=
if [ -n "$desktop_locale" ]; then
    mkdir -p "$work/locale"
    localedef -i "${desktop_locale%%.*}" -f UTF-8 "$work/locale/$desktop_locale" 2>/dev/null \
        || { echo "FAIL: localedef could not make $desktop_locale (package locales)" >&2; exit 1; }
    export LOCPATH=$work/locale
fi
spoken=$work/spoken.txt
: >"$spoken"
# The one output module, ours, plays nothing; speech-dispatcher still opens its own sound
# output, here ALSA's null device, which needs no sound card.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "$(cd "$here" && pwd)/speech_capture.py" "$work/capture.conf"
DefaultModule capture
DefaultLanguage "ja"
LogLevel 3
LogDir "$work/speechd-log"
CONF
# The file the module writes to.
echo "$spoken" >"$work/capture.conf"
mkdir -p "$work/speechd-log"
# Orca's own settings, in a folder of their own: a stored file means no first-run questions. No
# key echo: each line it says is then what a key did, not the key's name.
settings='"speechServerFactory": "orca.speechdispatcherfactory", "enableSpeech": true,
    "enableBraille": false, "enableSound": false, "enableKeyEcho": false,
    "enableEchoByCharacter": false, "enableEchoByWord": false, "enableEchoBySentence": false,
    "profile": ["Default", "default"]'
cat >"$work/orca/user-settings.conf" <<CONF
{
    "general": {$settings, "startingProfile": ["Default", "default"],
                "activeProfile": ["Default", "default"]},
    "keybindings": {},
    "pronunciations": {},
    "profiles": {"default": {$settings}}
}
CONF

# Orca kills every other Orca of its user when told to replace one, and will not start beside
# one otherwise. As root the session gets a process namespace of its own, where it sees no other
# suite's or user's Orca, and a computer of its own, ALPHA, whose UDP ports are its own (a copy
# elsewhere holding them would bring up the box about them). ALPHA shares a network with BRAVO,
# a peer that plays white (plain_peer.py --play): a match with it follows the game.
own_namespaces=()
if [ "$(id -u)" -eq 0 ] && unshare -p -f --mount-proc true 2>/dev/null; then
    . "$here/netns.sh"
    na=toa$$ nb=tob$$
    peer=BRAVO
    netns_pair "$na" "$nb" "voa$$" "vob$$" || { echo "FAIL: ALPHA and BRAVO's network" >&2; exit 1; }
    ip -n "$na" addr add 10.79.0.1/24 dev "voa$$"
    ip -n "$nb" addr add 10.79.0.2/24 dev "vob$$"
    for n in "$na" "$nb"; do
        printf '127.0.0.1 localhost\n10.79.0.1 ALPHA\n10.79.0.2 BRAVO\n' >"/etc/netns/$n/hosts"
    done
    mkdir -p "$XDG_CONFIG_HOME/tekkoro"
    printf 'BRAVO\r\n' >"$XDG_CONFIG_HOME/tekkoro/Compname.DAT"
    ip netns exec "$nb" /usr/bin/python3 "$here/plain_peer.py" BRAVO --play --pattern 4 \
        >"$artefacts/peer.log" 2>&1 &
    disown
    own_namespaces=(ip netns exec "$na" unshare --uts -p -f --mount-proc
        sh -c 'hostname ALPHA && exec "$@"' sh)
elif pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "SKIP: an Orca of this user is running, and it would have to be stopped for this test"
    exit 77
fi
export ORCA_PEER=$peer

"${own_namespaces[@]}" dbus-run-session -- bash -c '
    set -u
    here=$1 program=$2 artefacts=$3 work=$4 spoken=$5 desktop_locale=$6
    . "$here/x_session.sh"
    [ -n "$desktop_locale" ] && export LC_ALL=$desktop_locale
    orca=
    "$program" >"$artefacts/program.out" 2>"$artefacts/program.err" &
    pid=$!
    # Orca ends on TERM, writing out its debug log; the program at once.
    trap "kill -9 $pid 2>/dev/null; [ -n \"\$orca\" ] && { kill \$orca; wait_until 10 eval ! kill -0 \$orca 2>/dev/null; kill -9 \$orca; } 2>/dev/null" EXIT
    win=$(find_window 60 timeout 2 xdotool search --all --pid "$pid" --name "ﾃｯｺﾛ" | head -1)
    [ -n "$win" ] || { echo "FAIL: no board window" >&2; cat "$artefacts/program.err" >&2; exit 1; }
    # The screen reader after the game, as when a user turns it on with the game open.
    /usr/bin/orca -u "$work/orca" --debug-file "$artefacts/orca-debug.out" \
        >"$artefacts/orca.out" 2>&1 &
    orca=$!
    /usr/bin/python3 "${ORCA_DRIVER:-$here/orca_speech.py}" "$pid" "$win" "$artefacts" "$spoken"
    code=$?
    [ $code = 0 ] || cat "$artefacts/program.err" >&2
    exit $code
' orca "$here" "$program" "$artefacts" "$work" "$spoken" "$desktop_locale"
code=$?
cp "$spoken" "$artefacts/orca_spoken.txt"
cat "$work"/speechd-log/*.log "$work"/run/speech-dispatcher/log/*.log \
    >"$artefacts/speech-dispatcher.log" 2>/dev/null
exit $code
