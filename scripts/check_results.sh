#!/usr/bin/env bash
# Checks under clang that no result the code must look at ([[nodiscard]]) is dropped: g++ does not
# warn when the result of a virtual function is ignored, so the plain build alone lets such a call
# by. Every source of the plain build is parsed once more by clang, with its own include paths and
# definitions from the build's compile_commands.json, in parallel and through the compiler cache
# when there is one; the tests are left out, as the sanitizer builds compile them with clang. A
# result dropped on purpose is cast to void, with the reason beside it. Prints clang's message for
# each dropped result and fails when there is one.
#   scripts/check_results.sh [root]     (default: the tree this script belongs to; the build
#                                        folder is its ./build, configured by scripts/build.sh)
set -euo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "${1:-$scripts/..}" && pwd)"
cd "$root"
commands="build/compile_commands.json"
[ -f "$commands" ] || { echo "$commands is missing: configure the plain build first" >&2; exit 2; }

CHECK_COMPILER=clang++
if command -v ccache >/dev/null 2>&1; then
    CHECK_COMPILER="ccache clang++"
    source "$scripts/ccache_env.sh"
fi
export CHECK_COMPILER

# Parses one source: its line of the list is "file<TAB>command" as the build gives them.
check_one() {
    local line="$1" file command words=() flags=() i
    # The line as the build gives it, JSON escapes undone; the command's words are quoted as a
    # shell would.
    line="${line//\\\"/\"}"
    line="${line//\\\\/\\}"
    file="${line%%$'\t'*}"
    command="${line#*$'\t'}"
    mapfile -t words < <(xargs printf '%s\n' <<<"$command")
    for ((i = 1; i < ${#words[@]}; ++i)); do
        case "${words[i]}" in
            -I | -isystem | -D) flags+=("${words[i]}" "${words[i + 1]}"); i=$((i + 1)) ;;
            -I* | -isystem* | -D* | -std=*) flags+=("${words[i]}") ;;
        esac
    done
    # shellcheck disable=SC2086 # the compiler may be the cache and the compiler
    $CHECK_COMPILER "${flags[@]}" -fsyntax-only -Wno-everything -Wunused-result -Werror "$file"
}
export -f check_one

# "command" comes before "file" in each entry of the list, one member a line. The sources the
# build generates (in its folder) are left out too.
awk -v root="$root/" '
    /^  "command": "/ { command = substr($0, 15); sub(/",$/, "", command) }
    /^  "file": "/ {
        file = substr($0, 12); sub(/",?$/, "", file)
        room = substr(file, length(root) + 1)
        if (index(file, root) == 1 && room !~ /^(tests|build)\//)
            print file "\t" command
    }' "$commands" |
    xargs -d '\n' -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
