#!/usr/bin/env bash
# Installs what building, testing and running need, when it is missing. Safe
# to run again. As root, or through sudo otherwise.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config ccache libwxgtk3.2-dev libcli11-dev libjpeg-dev libpng-dev
          libgtest-dev libgmock-dev libbenchmark-dev libglib2.0-dev
          xvfb xauth openbox x11-utils libxtst-dev libgtk-3-dev clang libclang-rt-14-dev srecord
          fonts-ipafont-gothic fonts-dejavu-core
          gettext
          dpkg-dev file lintian desktop-file-utils appstream groff-base man-db)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
