#!/usr/bin/env bash
# Runs a command with a Secret Service of its own, in a private D-Bus session and a fresh home,
# so that tests never touch the keychain of the machine they run on:
#
#   with_secret_service.sh unlocked COMMAND...   GNOME Keyring, its login collection unlocked
#                                                with a test password given on standard input,
#                                                on a bus that starts nothing on demand, so that
#                                                a test can end it for good and start it again
#                                                (tests/keychain/keyring.h)
#   with_secret_service.sh locked COMMAND...     the same collection, locked, with no way to
#                                                prompt for its password
#   with_secret_service.sh absent COMMAND...     a session bus that offers no Secret Service
#   with_secret_service.sh new COMMAND...        GNOME Keyring with no keyring yet, as on a new
#                                                machine: the first write asks for the new
#                                                keyring's password in a prompt on $DISPLAY
#
# The command's HOME and XDG folders are inside the fresh home; all of it goes afterwards.
set -euo pipefail
mode=${1:-}
shift || true
case $mode in
    unlocked | locked | absent | new) ;;
    *)
        echo "usage: with_secret_service.sh unlocked|locked|absent|new COMMAND..." >&2
        exit 2
        ;;
esac

need() { command -v "$1" > /dev/null || { echo "with_secret_service: $1 is missing (apt-get install $2)" >&2; exit 1; }; }
need dbus-run-session dbus
need gnome-keyring-daemon gnome-keyring
need dbus-send dbus

# shellcheck source=tests/support/fresh_home.sh
source "$(dirname "$0")/../support/fresh_home.sh"
fresh_home
# No prompt can be shown, so none can wait for an answer; but the new keyring's, which the test
# answers.
[[ $mode == new ]] || unset DISPLAY WAYLAND_DISPLAY

config=()
if [[ $mode == absent || $mode == unlocked ]]; then
    # Without service folders the bus starts nothing on demand, GNOME Keyring included.
    sed '/standard_session_servicedirs/d' /usr/share/dbus-1/session.conf > "$home/bus.conf"
    config=(--config-file="$home/bus.conf")
fi

inside() { # mode, command...: runs inside the private session
    local mode=$1
    shift
    if [[ $mode == new ]]; then
        gnome-keyring-daemon --start --components=secrets > /dev/null
    elif [[ $mode != absent ]]; then
        printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets > /dev/null
    fi
    if [[ $mode == locked ]]; then
        dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets \
            /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock \
            array:objpath:/org/freedesktop/secrets/collection/login > /dev/null
    fi
    "$@" # GNOME Keyring ends with the session's bus
}

export -f inside
dbus-run-session "${config[@]}" -- bash -c 'inside "$@"' bash "$mode" "$@"
