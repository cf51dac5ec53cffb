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
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
