#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it connected to a
# simulated amplifier (pass other options, e.g. --port ttyUSB0, to override).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
VARNEL_TARGETS="varnel" "$root/scripts/build.sh"
build=${VARNEL_BUILD_DIR:-$root/build}
if [ $# -eq 0 ]; then
    set -- --demo
fi
# The build tree is not installed: show the program where its pictures are.
export VARNEL_PICTURE_DIR="$root"
exec "$build/varnel" "$@"
