#!/usr/bin/env bash
# The app's command line, run as a shell user would: --help and --version answer on standard
# output with status 0 and reach no window system (there is no display here for them); an
# unknown option, a bad value or a stray argument is one line on standard error and status 2,
# before any window opens.
set -u
app=$1

source "$(dirname "$0")/checks.sh"
without_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$@"; }
# A runtime folder, as a desktop session has, so that Qt has nothing of its own to say.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

out=$(without_display "$app" --help); status=$?
[[ $out == Usage:* && $out == *--renderer* && $out == *--version* && $out != *smoke-test* ]] \
    && help=ok || help=$out
check "--help: the options, on standard output, exit 0" "ok/0" "$help/$status"

out=$(without_display "$app" --version); status=$?
[[ $out =~ ^Mensurio\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && version=ok || version=$out
check "--version: name and version, exit 0" "ok/0" "$version/$status"

while IFS='|' read -r argument expected; do
    err=$(QT_QPA_PLATFORM=offscreen timeout 20 "$app" "$argument" 2>&1 > /dev/null); status=$?
    check "$argument: one line, exit 2" "$expected/2" "$err/$status"
done << 'CASES'
--bogus|mensurio: Unknown option 'bogus'. Try 'mensurio --help'.
--renderer=vulkan|mensurio: --renderer takes software or default, not 'vulkan'. Try 'mensurio --help'.
--contrast=loud|mensurio: --contrast takes high or normal, not 'loud'. Try 'mensurio --help'.
extra|mensurio: Unexpected argument 'extra'. Try 'mensurio --help'.
CASES

# A session Qt cannot open a window in: one line that says what to do, and status 2, where Qt
# would abort with a page about plugins.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$app" 2>&1 > /dev/null); status=$?
check "no display: one line, exit 2" \
    "mensurio: there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)./2" \
    "$err/$status"
if compgen -G "$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms/*qwayland*" > /dev/null; then
    echo "skipped: Wayland without Qt's Wayland plugin (it is installed here)"
else
    err=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-mensurio-test timeout 20 "$app" \
        2>&1 > /dev/null); status=$?
    [[ $err == *"install qt6-wayland"* && $err != *$'\n'* ]] && said=ok || said=$err
    check "Wayland without Qt's Wayland plugin: what to install, in one line, exit 2" "ok/2" "$said/$status"
fi

checks_verdict
