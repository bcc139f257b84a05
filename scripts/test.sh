#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: core, simulator
# integration, windows under Xvfb, and a short bounded run of each fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VARNEL_BUILD_DIR:-$root/build}

status=0
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure --timeout 300 -j2 || status=1

# Fuzzers: a separate clang build with the sanitizers; a short run each.
if [ "${VARNEL_SKIP_FUZZ:-0}" != 1 ]; then
    "$root/scripts/fuzz.sh" "${VARNEL_FUZZ_SECONDS:-20}" || status=1
fi
exit $status
