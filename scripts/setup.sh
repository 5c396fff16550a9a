#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent and non-interactive: only missing packages are installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    zlib1g-dev libjpeg62-turbo-dev
    fonts-ipafont-gothic
    libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev
    clang libclang-rt-14-dev
    xvfb xauth python3-pil pngquant
    pngcheck libpng-dev libspng-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        sudo=sudo
    else
        sudo=
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
