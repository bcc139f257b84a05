#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: core, simulator
# integration, windows under Xvfb; then the same suite built with the address
# and undefined-behaviour sanitizers; then a short bounded run of each fuzzer.
# The last line sums it up: "tests: N passed, N failed, N skipped"; the
# skipped tests are listed above it with their reasons.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VARNEL_BUILD_DIR:-$root/build}

status=0
passed=0
failed=0
skipped=0
skip_list=$(mktemp)
trap 'rm -f "$skip_list"' EXIT

# Runs CTest in a build folder under Xvfb, tees its output to a log and adds
# its counts to the totals. -noreset: an X server left without clients resets
# itself and refuses connections meanwhile, which would fail whichever window
# test starts then. With "wm" as the fourth argument the windows run under a
# window manager (openbox), as users run them; without, under none.
run_suite() {
    local dir=$1 log=$2 timeout=$3 wm=${4:-}
    local under=()
    [ "$wm" = wm ] && under=("$root/scripts/with-wm.sh")
    set +e
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        "${under[@]}" ctest --output-on-failure --timeout "$timeout" -j2) 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    set -e
    local summary total bad
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -z "$summary" ]; then
        failed=$((failed + 1)); status=1
        return
    fi
    bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    # CTest counts a skipped test as passed; here it is neither.
    local skips
    skips=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
    failed=$((failed + bad))
    skipped=$((skipped + skips))
    passed=$((passed + total - bad - skips))
    # Each skipped test with the reason it gave (the line after "Skipped").
    if [ "$skips" -gt 0 ]; then
        awk -v where="$(basename "$dir")" '
            /^[0-9]+\/[0-9]+ Test: / { name = $3 }
            /: Skipped$/ { getline reason; print "  " where ": " name ": " reason }
        ' "$dir/Testing/Temporary/LastTest.log" >> "$skip_list"
    fi
}

# The normal build's windows run under a window manager; the sanitized
# build's under none, so the windows are proven both ways.
run_suite "$build" "$build/ctest.log" 300 wm

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${VARNEL_SKIP_SANITIZE:-0}" != 1 ]; then
    san=${VARNEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    VARNEL_BUILD_DIR="$san" "$root/scripts/build.sh" -DVARNEL_SANITIZE=ON -DVARNEL_BUILD_BENCH=OFF
    # Leaks inside the desktop libraries are theirs, not ours.
    # The statistics of the suppressions used would land on the programs' stderr,
    # which the tests read.
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" run_suite "$san" "$build/ctest-sanitize.log" 600
fi

# Fuzzers: a separate clang build with the sanitizers; a short run each.
if [ "${VARNEL_SKIP_FUZZ:-0}" != 1 ]; then
    set +e
    "$root/scripts/fuzz.sh" "${VARNEL_FUZZ_SECONDS:-20}" 2>&1 | tee "$build/fuzz.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    set -e
    fuzz_total=$(grep -c '^fuzz: .* for ' "$build/fuzz.log" || true)
    fuzz_failed=$(grep -c '^fuzz: .* FAILED' "$build/fuzz.log" || true)
    failed=$((failed + fuzz_failed))
    passed=$((passed + fuzz_total - fuzz_failed))
fi

if [ "$skipped" -gt 0 ]; then
    echo "Skipped:"
    cat "$skip_list"
fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $status
