#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: core, simulator
# integration, windows under Xvfb; then the same suite built with the address
# and undefined-behaviour sanitizers; then a short bounded run of each fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VARNEL_BUILD_DIR:-$root/build}

status=0
cd "$build"
# -noreset: an X server left without clients resets itself and refuses
# connections meanwhile, which would fail whichever window test starts then.
set +e
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure --timeout 300 -j2 2>&1 | tee "$build/ctest.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
set -e
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$build/ctest.log" | tail -1)
failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
total=$(echo "$summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
[ -n "$summary" ] || { failed=1; total=1; status=1; }

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
san_failed=0
san_total=0
if [ "${VARNEL_SKIP_SANITIZE:-0}" != 1 ]; then
    san=${VARNEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    VARNEL_BUILD_DIR="$san" "$root/scripts/build.sh" -DVARNEL_SANITIZE=ON -DVARNEL_BUILD_BENCH=OFF
    set +e
    (cd "$san" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --output-on-failure --timeout 600 -j2) 2>&1 | tee "$build/ctest-sanitize.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    set -e
    san_summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
        "$build/ctest-sanitize.log" | tail -1)
    if [ -n "$san_summary" ]; then
        san_failed=$(echo "$san_summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
        san_total=$(echo "$san_summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    else
        san_failed=1; san_total=1; status=1
    fi
fi

# Fuzzers: a separate clang build with the sanitizers; a short run each.
fuzz_failed=0
fuzz_total=0
if [ "${VARNEL_SKIP_FUZZ:-0}" != 1 ]; then
    set +e
    "$root/scripts/fuzz.sh" "${VARNEL_FUZZ_SECONDS:-20}" 2>&1 | tee "$build/fuzz.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    set -e
    fuzz_total=$(grep -c '^fuzz: .* for ' "$build/fuzz.log" || true)
    fuzz_failed=$(grep -c '^fuzz: .* FAILED' "$build/fuzz.log" || true)
fi

failed=$((failed + san_failed + fuzz_failed))
passed=$((total + san_total + fuzz_total - failed))
echo "tests: $passed passed, $failed failed"
exit $status
