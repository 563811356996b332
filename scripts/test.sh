#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest in parallel: the plain build
# (its sources checked by clang for dropped results, which g++ lets by for virtual calls), then
# the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzz corpora
# replayed), the tests with threads or several processes under ThreadSanitizer, and short fuzz
# runs of every fuzz target. Each stage prints its wall and processor time as it ends, and the
# run its total at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
ctest_args=(-j"$jobs" --output-on-failure --timeout 300 --no-tests=error)

# Runs one stage and prints its wall and processor time as it ends; the total is printed when
# the run ends, also when a stage fails.
stage() {
    local name="$1"
    shift
    local TIMEFORMAT="stage $name: %R s wall, %U s user, %S s system"
    time "$@"
}
total() {
    local report shell_user shell_system user system
    report="$(mktemp)"
    times >"$report"
    { read -r shell_user shell_system; read -r user system; } <"$report"
    rm -f "$report"
    echo "all stages: ${SECONDS} s wall, ${user} user, ${system} system"
}
trap total EXIT

# The rooms include only the headers the layer map of cmake/layers.txt allows.
stage layers ./scripts/check_layers.sh
# The rooms reach the file system only through the boundary of names, but for the exceptions of
# cmake/disk_calls.txt.
stage "disk calls" ./scripts/check_disk_calls.sh

stage "plain build" ./scripts/build.sh --warnings-as-errors plain
# g++ lets a dropped result of a [[nodiscard]] virtual call by; clang parses the sources once more
# for them.
stage "result check" ./scripts/check_results.sh
stage "plain tests" ctest --test-dir build "${ctest_args[@]}"

source scripts/sanitizer_env.sh

stage "asan build" ./scripts/build.sh --warnings-as-errors asan
stage "asan tests" ctest --test-dir build-asan "${ctest_args[@]}"

stage "tsan build" ./scripts/build.sh --warnings-as-errors tsan
# ctest's own regular expressions hold at most nine groups, so the patterns are matched here and
# the tests handed to ctest by number.
threaded="$(ctest --test-dir build-tsan -N | sed -n 's/^ *Test *#\([0-9]*\): /\1 /p' |
    grep -E -f <(grep -v '^#' tests/threaded_tests.txt | sed 's/^\^/^[0-9]+ /') |
    cut -d' ' -f1 | paste -sd,)"
stage "tsan tests" ctest --test-dir build-tsan "${ctest_args[@]}" -I "0,0,0,$threaded"

stage fuzzing ./scripts/fuzz.sh all "${FUZZ_SECONDS:-20}"
