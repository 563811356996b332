#!/usr/bin/env bash
# A compiler warning fails the builds of the test command (and so of CI), while the
# demonstration's build and scripts/build.sh without an option show it and go on. The scripts run
# as they are on a tiny tree of one source that warns, with the package installer and the checks
# of the tree left out.
set -euo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/.ci"
cp "$source/scripts/build.sh" "$source/scripts/ccache_env.sh" "$source/scripts/test.sh" \
    "$source/scripts/demo.sh" "$tree/scripts/"
cp "$source/.ci/run" "$tree/.ci/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install_deps.sh"
for check in check_layers check_disk_calls check_results; do cp "$tree/scripts/install_deps.sh" "$tree/scripts/$check.sh"; done
chmod +x "$tree/scripts/"*.sh
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.24)
project(tiny CXX)
add_compile_options(-Wall -Wextra)
add_library(tiny OBJECT tiny.cpp)
add_custom_target(demo)
add_dependencies(demo tiny)
CMAKE
printf 'int tiny(int unused) {\n    int never = 0;\n    return 1;\n}\n' >"$tree/tiny.cpp"
# CI tests a clone of the checkout's last commit.
git -C "$tree" init --quiet
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@example.invalid commit --quiet -m tiny

status=0
# Runs a command of the tree: its output in $tree/out, its exit status in $code.
run() {
    code=0
    (cd "$tree" && "$@") >"$tree/out" 2>&1 || code=$?
}
fail() {
    echo "$1"
    sed 's/^/  | /' "$tree/out"
    status=1
}

# The build folder keeps the setting of the build before: each command sets its own. The source
# is touched, so that each build compiles it.
for command in ./scripts/test.sh ./scripts/build.sh ./scripts/demo.sh .ci/run; do
    touch "$tree/tiny.cpp"
    run "$command"
    case "$command" in
        ./scripts/build.sh)
            [ "$code" = 0 ] || fail "build.sh without an option stops at a warning"
            grep -q 'warning:' "$tree/out" || fail "build.sh does not show the warning" ;;
        ./scripts/demo.sh)
            grep -q 'warning:' "$tree/out" || fail "demo.sh does not show the warning"
            # Past its build the demonstration runs the set-up tool, which the tiny tree lacks.
            grep -q '== Database set-up ==' "$tree/out" || fail "demo.sh stops at a warning" ;;
        *)
            [ "$code" != 0 ] || fail "$command goes on past a warning"
            grep -q 'error:' "$tree/out" || fail "$command does not fail its build on the warning" ;;
    esac
done
exit "$status"
