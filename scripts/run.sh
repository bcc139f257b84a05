#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program connected to a
# simulated amplifier (pass other options, e.g. --port /dev/ttyUSB0, to override).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VARNEL_BUILD_DIR:-$root/build}
if [ $# -eq 0 ]; then
    set -- --demo
fi
exec "$build/varnel" "$@"
