#!/usr/bin/env bash
# tools/run on a machine that has none of the Debian packages, for a user who is not root: it asks
# for what building and running the app need, and for none of the tools that only the tests, the
# benchmarks and the package's checks use, with the install line that works on the machine (sudo
# only where there is one). It stops there, before building.
#
#   run_installs_only_what_it_needs.sh REPO
set -u
repo=${1:?usage: run_installs_only_what_it_needs.sh REPO}
source "$(dirname "$0")/checks.sh"

stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# No package is installed, and the user is not root.
printf '#!/bin/sh\nexit 1\n' > "$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$stubs/id"
chmod +x "$stubs/dpkg-query" "$stubs/id"

said=$(PATH=$stubs:$PATH "$repo/tools/run" 2>&1 > /dev/null)
check "tools/run stops, with status 1" 1 $?
asked=" $(sed -n 's/^Missing Debian packages: //p' <<< "$said") "
for package in cmake qt6-declarative-dev qml6-module-qtquick-controls qtkeychain-qt6-dev; do
    check "it asks for $package" yes "$([[ $asked == *" $package "* ]] && echo yes || echo no)"
done
for package in libgtest-dev libbenchmark-dev qml6-module-qttest lintian imagemagick xvfb weston \
    openbox at-spi2-core clang; do
    check "it does not ask for $package" no "$([[ $asked == *" $package "* ]] && echo yes || echo no)"
done
# This machine's sudo, or su where there is none; then with a sudo at hand.
line=$(grep '^  .*apt-get install ' <<< "$said")
if command -v sudo > /dev/null; then
    check "the install line is this machine's" yes "$([[ $line == "  sudo apt-get install "* ]] && echo yes || echo no)"
else
    check "without sudo, the install line is su's" yes "$([[ $line == "  su -c 'apt-get install "*"'" ]] && echo yes || echo no)"
fi
printf '#!/bin/sh\nexit 1\n' > "$stubs/sudo"
chmod +x "$stubs/sudo"
said=$(PATH=$stubs:$PATH "$repo/tools/run" 2>&1 > /dev/null)
check "with sudo at hand, the install line is sudo's" yes \
    "$(grep -q '^  sudo apt-get install ' <<< "$said" && echo yes || echo no)"
checks_verdict
