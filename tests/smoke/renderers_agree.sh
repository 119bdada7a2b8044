#!/usr/bin/env bash
# The software scene graph draws the screens as the default renderer does: the converter with a
# value, the open unit picker, the open drawer and the sign-in screen, taken in a virtual display
# with each renderer and compared pixel by pixel. Text and curves are smoothed a little differently, so a few
# pixels may differ in shade; a control out of place or in another colour differs in thousands.
#
#   renderers_agree.sh PROGRAM [FOLDER]     FOLDER keeps the pictures (default: thrown away)
set -euo pipefail

# Inside the virtual display: each renderer's pictures.
if [[ ${1:-} == --inside ]]; then
    program=$2 folder=$3
    shoot_all() { # renderer: the four screens into $folder/RENDERER-*.png
        local renderer=$1 window
        "$program" --renderer="$renderer" > /dev/null 2>&1 &
        local app=$!
        window=$(timeout 30 xdotool search --sync --name '^Mensurio$' | head -n 1) \
            || { echo "renderers_agree: the $renderer renderer showed no window" >&2; exit 1; }
        sleep 1.5
        click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.7; }
        click 68 480; click 161 480; click 68 684; click 161 549 # "1", "2", ".", "5"
        import -window "$window" "$folder/$renderer-converter.png"
        click 40 272 # the unit of row 1: the picker
        import -window "$window" "$folder/$renderer-picker.png"
        xdotool key Escape; sleep 0.7
        click 389 84 # settings: the drawer
        import -window "$window" "$folder/$renderer-drawer.png"
        click 70 136; sleep 0.5 # "Login / Signup": the sign-in screen
        import -window "$window" "$folder/$renderer-login.png"
        kill "$app"; wait "$app" 2> /dev/null || true
    }
    shoot_all default
    shoot_all software
    exit 0
fi

program=$(realpath "${1:?usage: renderers_agree.sh PROGRAM [FOLDER]}")
folder=${2:-$(mktemp -d)}
[[ -n ${2:-} ]] || trap 'rm -rf "$folder"' EXIT
for command in Xvfb xdotool import compare; do
    command -v "$command" > /dev/null || { echo "renderers_agree: $command is missing" >&2; exit 1; }
done

mkdir -p "$folder"
settings=$(mktemp -d)
source "$(dirname "$0")/../../tools/lib/virtual_display.sh"
XDG_CONFIG_HOME=$settings DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    in_virtual_display 740x940 bash "$0" --inside "$program" "$folder"
rm -rf "$settings"

status=0
for screen in converter picker drawer login; do
    # Pixels whose colour differs by more than a quarter, at most 1 % of the 420 x 780 window:
    # the edges of text and curves stay below that (about 2700 on the converter, whose text is
    # the most), a screen with anything else differs in hundreds of thousands.
    differ=$(compare -metric AE -fuzz 25% "$folder/default-$screen.png" \
        "$folder/software-$screen.png" null: 2>&1 || true)
    echo "$screen: $differ pixels differ"
    ((${differ%%.*} <= 3276)) || status=1
done
exit $status
