#!/usr/bin/env bash
# The result check of scripts/check_results.sh refuses a source that drops the result of a
# [[nodiscard]] virtual call (which g++ lets by), naming the file and the line, and passes one that
# uses it or casts it to void, and the tests. The tree lies in a folder whose path holds a blank and
# letters beyond ASCII, with an include folder of its own, as the build lists them.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/Neuer Ordner/Prüfung Ü"
mkdir -p "$tree/scripts" "$tree/build" "$tree/src" "$tree/tests" "$tree/include dir"
cp "$here/scripts/check_results.sh" "$here/scripts/ccache_env.sh" "$tree/scripts/"
cat >"$tree/include dir/reader.h" <<'EOF'
struct Reader {
    [[nodiscard]] virtual int Read() = 0;
};
EOF

# Writes the build's list of commands for the sources given, as the build writes it.
list_sources() {
    local file separator=""
    echo "["
    for file in "$@"; do
        printf '%s{\n  "directory": "%s/build",\n' "$separator" "$tree"
        printf '  "command": "/usr/bin/c++ -I\\"%s/include dir\\" -O2 -std=c++20 -o x.o -c \\"%s\\"",\n' \
            "$tree" "$tree/$file"
        printf '  "file": "%s"\n}' "$tree/$file"
        separator=$',\n'
    done
    printf '\n]\n'
}

# file | body of int f(Reader& r) | whether the check refuses it
cases=(
    'src/dropped.cpp|r.Read(); return 0;|refuses'
    'src/void.cpp|(void)r.Read(); return 0;|passes'
    'src/used.cpp|return r.Read();|passes'
    'tests/dropped_test.cpp|r.Read(); return 0;|passes'
)
status=0
for row in "${cases[@]}"; do
    IFS='|' read -r file body want <<<"$row"
    printf '#include "reader.h"\nint f(Reader& r) {\n    %s\n}\n' "$body" >"$tree/$file"
    list_sources "$file" >"$tree/build/compile_commands.json"
    got=passes
    out="$("$tree/scripts/check_results.sh" "$tree" 2>&1)" || got=refuses
    if [ "$got" != "$want" ]; then
        echo "$file ($body): the check $got it, it should be $want"
        echo "$out"
        status=1
    elif [ "$want" = refuses ] && ! grep -qF "$file:3:" <<<"$out"; then
        echo "$file: the refusal does not name the file and line:"
        echo "$out"
        status=1
    fi
    rm -f "$tree/$file"
done
exit "$status"
