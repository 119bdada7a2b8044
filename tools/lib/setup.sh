# shellcheck shell=bash disable=SC2034 # the lists are for the scripts that source this
# Sourced by tools/run, tools/test and tools/package: installs what a fresh Debian 12 machine
# lacks.

# Debian packages, in two lists; "package:command" is needed only when the command is not
# already on the PATH from elsewhere. What building and running the app need, the local account
# services included:
MENSURIO_BUILD_PACKAGES=(
    build-essential cmake ninja-build pkgconf:pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-declarative-dev qt6-declarative-private-dev qt6-qpa-plugins
    qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtqml-workerscript
    libxcb1-dev qtkeychain-qt6-dev libsecret-1-0 libcurl4-openssl-dev
    curl nodejs:node npm:npm openjdk-17-jre-headless:java
)
# and what the tests, the benchmarks and the package's checks add.
MENSURIO_TEST_PACKAGES=(
    qml6-module-qttest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    libxcb-damage0-dev libxcb-xtest0-dev gnome-keyring gcr libsecret-tools dbus faketime
    libatspi2.0-dev at-spi2-core dbus-x11 openbox weston x11-utils xdotool wmctrl
    lintian appstream desktop-file-utils python3-pil imagemagick qt6-wayland
    locales bc xvfb xdg-desktop-portal xdg-desktop-portal-gtk gsettings-desktop-schemas
    nginx-light python3-h2 python3-cryptography openssl iproute2 util-linux
    clang-format clang-tidy qt6-declarative-dev-tools
)

mensurio_missing_packages() {
    local entry package command
    for entry in "$@"; do
        package=${entry%%:*}
        command=${entry#*:}
        [[ $command != "$entry" ]] && command -v "$command" > /dev/null && continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || echo "$package"
    done
}

# mensurio_as_root COMMAND: the line that runs the command as root on this machine: as it is for
# root, with sudo where there is one, and otherwise with su, which asks for root's password.
mensurio_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        echo "$1"
    elif command -v sudo > /dev/null; then
        echo "sudo $1"
    else
        echo "su -c '$1'"
    fi
}

# mensurio_install_packages PACKAGE...: installs those of them that are missing.
mensurio_install_packages() {
    local missing
    mapfile -t missing < <(mensurio_missing_packages "$@")
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root and run this again:" >&2
        echo "  $(mensurio_as_root "apt-get install ${missing[*]}")" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The number tests also run under a German locale, whose decimal separator is a comma.
mensurio_generate_test_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Note: the locale de_DE.UTF-8 is missing; the locale test will be skipped." >&2
        return 0
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
