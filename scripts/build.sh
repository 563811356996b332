#!/usr/bin/env bash
# Configures and builds the project (Ninja, ccache when present): the named targets, or everything
# when none is named. Compiler warnings are shown and the build goes on; with
# --warnings-as-errors (the test command's and CI's builds) a warning fails it. The kind chooses
# the build:
#   plain (default)  ./build        the compiler's default, as shipped
#   asan             ./build-asan   clang, AddressSanitizer + UndefinedBehaviorSanitizer, and the
#                                   fuzz targets of fuzz/
#   tsan             ./build-tsan   clang, ThreadSanitizer
# Usage: build.sh [--warnings-as-errors] [plain|asan|tsan] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
warnings_as_errors=OFF
if [ "${1:-}" = --warnings-as-errors ]; then
    warnings_as_errors=ON
    shift
fi
kind="${1:-plain}"
shift $(($# > 0 ? 1 : 0))
./scripts/install_deps.sh

options=(-G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if command -v ccache >/dev/null 2>&1; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    source scripts/ccache_env.sh
fi
# The tree builds without a warning under both compilers, and the test command keeps it so; a
# newer compiler's new warning does not stop any other build. The setting is always given, as the
# build folder's cache would keep the last one.
options+=(-DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors")
case "$kind" in
    plain) dir=build ;;
    asan)
        dir=build-asan
        options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DVANTREL_SANITIZE=address,undefined -DVANTREL_FUZZ=ON) ;;
    tsan)
        dir=build-tsan
        options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_SANITIZE=thread) ;;
    *) echo "usage: $0 [--warnings-as-errors] [plain|asan|tsan] [target...]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${options[@]}" >/dev/null
if (($#)); then
    cmake --build "$dir" --target "$@"
else
    cmake --build "$dir"
fi
