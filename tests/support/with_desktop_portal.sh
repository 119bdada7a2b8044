#!/usr/bin/env bash
# Runs a command beside the desktop portal, as GNOME's session has it: a private session bus, a
# virtual screen for the portal's GTK backend, and GNOME's settings in a key file of their own, so
# that `gsettings set` there changes what the portal says.
#
#   with_desktop_portal.sh COMMAND...
set -euo pipefail

if [[ ${1:-} == --inside ]]; then
    shift
    /usr/libexec/xdg-desktop-portal-gtk > /dev/null 2>&1 &
    backend=$!
    /usr/libexec/xdg-desktop-portal > /dev/null 2>&1 &
    portal=$!
    ready() {
        gdbus call --session --dest org.freedesktop.portal.Desktop \
            --object-path /org/freedesktop/portal/desktop \
            --method org.freedesktop.portal.Settings.Read \
            org.gnome.desktop.a11y.interface high-contrast > /dev/null 2>&1
    }
    for _ in $(seq 100); do ready && break; sleep 0.1; done
    ready || { echo "with_desktop_portal: the portal did not start" >&2; exit 1; }
    status=0
    "$@" || status=$?
    kill "$portal" "$backend" 2> /dev/null || true
    exit $status
fi

for program in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gtk; do
    [[ -x $program ]] || { echo "with_desktop_portal: $program is missing (apt-get install xdg-desktop-portal xdg-desktop-portal-gtk)" >&2; exit 1; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/.config XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile
# Nothing else the session would start on demand.
sed '/standard_session_servicedirs/d' /usr/share/dbus-1/session.conf > "$home/bus.conf"
source "$(dirname "$0")/../../tools/lib/virtual_display.sh"
in_virtual_display 640x480 dbus-run-session --config-file="$home/bus.conf" -- bash "$0" --inside "$@"
