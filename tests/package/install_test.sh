#!/usr/bin/env bash
# The Debian package as a user meets it, on this machine: built from the build folder, checked by
# lintian, installed with apt, started from the PATH, checked by the desktop entry and AppStream
# validators, and removed with nothing left behind. Needs root (apt); skipped otherwise, and when
# a mensurio package is installed already (it is not the test's to replace).
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
skip() { echo "skipped: $*"; exit 77; }
[[ $(id -u) == 0 ]] || skip "installing a package needs root"
dpkg-query -W mensurio > /dev/null 2>&1 && skip "a mensurio package is installed already"

scratch=$(mktemp -d)
installed=false
cleanup() {
    $installed && apt-get remove -y --purge -qq mensurio > /dev/null 2>&1
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
grep -i -A 3 'warning' "$scratch/cpack.log" && fail "cpack warns"
deb=$(ls "$scratch"/mensurio_*.deb)
# Nothing to run at install or removal: the private library needs no ldconfig.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'inst$|rm$' && fail "the package has maintainer scripts"
# Every tag lintian knows, pedantic ones too: no error or warning, and the binaries hardened.
lintian -EvIL +pedantic --tag-display-limit 0 "$deb" > "$scratch/lintian.log" 2> /dev/null || true
if grep -E '^(E|W): |hardening' "$scratch/lintian.log"; then
    fail "lintian reports the tags above"
fi
# Without it a Wayland session with no X11 has no window system the app can use.
dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland || fail "qt6-wayland is not recommended"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" > "$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt install"; }
installed=true
dpkg -L mensurio > "$scratch/files"

# Nothing in a system library folder: the library sits beside the program.
while read -r path; do
    [[ -d $path ]] && continue
    case $(dirname "$path") in
        /lib | /lib64 | /usr/lib | /usr/lib64 | /lib/*-linux-gnu* | /usr/lib/*-linux-gnu*)
            fail "$path is in a system library folder" ;;
    esac
done < "$scratch/files"
[[ $(command -v mensurio) == /usr/bin/mensurio ]] || fail "mensurio is not on the PATH"
readelf -d /usr/lib/mensurio/Mensurio | grep -q 'RUNPATH.*\[\$ORIGIN/lib\]' || fail "no RUNPATH \$ORIGIN/lib"

# It starts from the PATH, draws its first frame and says which accounts it talks to.
source "$(dirname "$0")/../../tools/lib/virtual_display.sh"
in_virtual_display 1024x768 env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: HOME="$scratch" \
    mensurio --smoke-test > "$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; fail "mensurio --smoke-test"; }
grep -q '^first frame$' "$scratch/run.log" || { cat "$scratch/run.log"; fail "no first frame"; }
grep -q '^Accounts: project demo-mensurio, authentication at http://127.0.0.1:9099' "$scratch/run.log" \
    || { cat "$scratch/run.log"; fail "no line naming the accounts' project and hosts"; }

# Each program has its manual page, which names every option its help names.
for program in mensurio mensurio-convert; do
    page=/usr/share/man/man1/$program.1.gz
    [[ -f $page ]] || fail "no manual page $program(1)"
    # Read whole first: grep -q ends at its first match, and a page longer than one write of
    # the pipe's would then fail the pipeline.
    text=$(zcat "$page" | sed 's/\\-/-/g')
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<< "$text" || fail "$program(1) does not name $option"
    done
done

desktop-file-validate /usr/share/applications/org.mensurio.Mensurio.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/org.mensurio.Mensurio.metainfo.xml > "$scratch/as.log" \
    || { cat "$scratch/as.log"; fail "AppStream metainfo"; }
for size in 16 24 32 48 64 128 256 512; do
    [[ -f /usr/share/icons/hicolor/${size}x$size/apps/mensurio.png ]] || fail "no $size px icon"
done

apt-get remove -y --purge -qq mensurio > /dev/null
installed=false
while read -r path; do
    [[ -d $path ]] && continue # shared folders such as /usr/share/icons stay
    [[ -e $path || -L $path ]] && fail "$path is left after removal"
done < "$scratch/files"
[[ -d /usr/lib/mensurio ]] && fail "/usr/lib/mensurio is left after removal"
echo "installed, started and removed $(basename "$deb")"
