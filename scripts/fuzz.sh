#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan, and runs each for
# the given number of seconds (default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${VARNEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=ON -DVARNEL_BUILD_BENCH=OFF >/dev/null
targets=$(cd "$root/tests/fuzz" 2>/dev/null && ls *.cpp 2>/dev/null | sed 's/\.cpp$//' || true)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" --parallel "$(nproc)" --target $targets
failed=0
for t in $targets; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    echo "fuzz: $t for ${seconds}s"
    if ! "$build/tests/$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 \
            "$corpus" > "$build/$t.log" 2>&1; then
        echo "fuzz: $t FAILED"; tail -40 "$build/$t.log"; failed=1
    fi
done
exit $failed
