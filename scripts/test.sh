#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest in parallel: the plain build,
# then the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzz corpora
# replayed), the tests with threads or several processes under ThreadSanitizer, and short fuzz
# runs of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
ctest_args=(-j"$jobs" --output-on-failure --timeout 300 --no-tests=error)

# The rooms include only the headers the layer map of cmake/layers.txt allows.
./scripts/check_layers.sh

./scripts/build.sh plain
ctest --test-dir build "${ctest_args[@]}"

source scripts/sanitizer_env.sh

./scripts/build.sh asan
ctest --test-dir build-asan "${ctest_args[@]}"

./scripts/build.sh tsan
# ctest's own regular expressions hold at most nine groups, so the patterns are matched here and
# the tests handed to ctest by number.
threaded="$(ctest --test-dir build-tsan -N | sed -n 's/^ *Test *#\([0-9]*\): /\1 /p' |
    grep -E -f <(grep -v '^#' tests/threaded_tests.txt | sed 's/^\^/^[0-9]+ /') |
    cut -d' ' -f1 | paste -sd,)"
ctest --test-dir build-tsan "${ctest_args[@]}" -I "0,0,0,$threaded"

./scripts/fuzz.sh all "${FUZZ_SECONDS:-20}"
