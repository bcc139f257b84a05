#!/usr/bin/env bash
# Builds the Debian package: installs what building needs, makes a release
# build in build-release/ (or $VARNEL_BUILD_DIR) without the tests, and
# writes varnel_<version>_<arch>.deb there. As root or with sudo, for the
# installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build-release}
"$root/scripts/deps.sh"
VARNEL_BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
    -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF
(cd "$build" && cpack >/dev/null)
deb=$(ls -t "$build"/varnel_*.deb | head -1)
echo "Package: $deb"
echo "Install it with:  sudo apt install $deb"
