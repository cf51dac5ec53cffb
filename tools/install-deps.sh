#!/usr/bin/env bash
# Checks for the Debian packages Sitework needs to build, test and run, and
# installs the missing ones with apt-get. Safe to run any number of times.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-14-dev clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libglm-dev nlohmann-json3-dev libsimdjson-dev libsqlite3-dev
    libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libegl-mesa0
    libbullet-dev librecast-dev libopenal-dev libstb-dev libpng-dev
    fonts-dejavu-core xvfb xauth sox
    # the browser build (make web) and its test in headless Chromium
    emscripten node-acorn dpkg-dev tcl chromium
)

# The browser build compiles its libraries from Debian's source packages: apt-get source
# needs a deb-src entry for the suites the machine installs from.
src_list=/etc/apt/sources.list.d/sitework-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    suites="$(sed -n 's/^Suites: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
    suites="${suites:-$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")}"
    echo "install-deps: adding Debian source packages ($suites) as $src_list"
    SUDO_TEE="tee"
    if [ "$(id -u)" -ne 0 ]; then SUDO_TEE="sudo tee"; fi
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$suites" | $SUDO_TEE "$src_list" >/dev/null
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -eq 0 ]; then
    if [ "$need_update" = 1 ]; then $SUDO apt-get update -qq; fi
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
