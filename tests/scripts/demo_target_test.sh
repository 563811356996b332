#!/usr/bin/env bash
# The build's target "demo", which scripts/demo.sh builds, makes every program, library and
# assembly the demonstration runs, and no test program or benchmark.
# Usage: demo_target_test.sh <build folder> [ninja program]
set -euo pipefail
build="$1"
ninja="${2:-ninja}"
commands="$("$ninja" -C "$build" -t commands demo)" || { echo "no target demo in $build"; exit 1; }
status=0
for output in libvantrel.so client/vantrel tools/vantrel-db vtlzip.so vtldragdrop.so vtlsample.so \
    qyfcall.so NetModule.dll VtlNetBridge.dll VtlSamplePlugin.dll; do
    # The C# compiler's output is one word, quoted where the build folder's path holds a blank.
    grep -qE -- "-o [^ ]*$output( |\$)|-out:[^ \"]*/$output( |\$)|\"-out:[^\"]*/$output\"" \
        <<<"$commands" ||
        { echo "the target demo does not build $output"; status=1; }
done
if grep -qE -- '-o (tests|bench)/' <<<"$commands"; then
    echo "the target demo builds test programs or benchmarks:"
    grep -oE -- '-o (tests|bench)/[^ ]*' <<<"$commands" | sort -u | head
    status=1
fi
exit "$status"
