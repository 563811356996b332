#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/ (built by ./scripts/build.sh asan) from their seed corpora:
#   ./scripts/fuzz.sh [target|all] [seconds]
# Each target runs for the given time (default 60 s) with a fixed seed, all targets in parallel.
# Inputs found on the way go to a scratch folder; a crash leaves its input in
# build-asan/fuzz/artifacts/ and fails the run: add it to the target's corpus with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"
source scripts/sanitizer_env.sh
# A fuzz run ends on the first report of any kind; leaks are reported as well.
export ASAN_OPTIONS="$ASAN_OPTIONS:abort_on_error=1"

[ -d build-asan/fuzz ] || ./scripts/build.sh asan
artifacts="$PWD/build-asan/fuzz/artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"

names=()
for corpus in fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    [ "$target" = all ] || [ "$target" = "$name" ] || continue
    names+=("$name")
done
if ((${#names[@]} == 0)); then
    echo "no fuzz target named $target" >&2
    exit 2
fi

run_one() {
    local name="$1" dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="$PWD/fuzz/$name.dict")
    mkdir -p "$scratch/$name"
    if "build-asan/fuzz/${name}_fuzz" "${dict[@]}" -seed=1 -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 \
        -artifact_prefix="$artifacts/$name-" "$scratch/$name" "$PWD/fuzz/corpus/$name" \
        >"$scratch/$name.log" 2>&1; then
        echo "fuzz $name: passed ($(grep -o 'Done [0-9]* runs' "$scratch/$name.log"))"
        echo passed >"$scratch/$name.result"
    else
        echo "fuzz $name: FAILED"
        echo failed >"$scratch/$name.result"
        tail -n 60 "$scratch/$name.log"
        return 1
    fi
}
export -f run_one
export scratch artifacts seconds

printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}' || true
passed="$(cat "$scratch"/*.result | grep -c '^passed' || true)"
failed=$((${#names[@]} - passed))
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
