#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest in parallel: the plain build,
# then the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzz corpora
# replayed), the tests with threads or several processes under ThreadSanitizer, and short fuzz
# runs of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
ctest_args=(-j"$jobs" --output-on-failure --timeout 300)

./scripts/build.sh plain
ctest --test-dir build "${ctest_args[@]}"

source scripts/sanitizer_env.sh

./scripts/build.sh asan
ctest --test-dir build-asan "${ctest_args[@]}"

./scripts/build.sh tsan
ctest --test-dir build-tsan "${ctest_args[@]}" -R "$(grep -v '^#' tests/threaded_tests.txt | paste -sd'|')"

./scripts/fuzz.sh all "${FUZZ_SECONDS:-20}"
