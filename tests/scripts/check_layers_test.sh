#!/usr/bin/env bash
# The layer check fails on a room that includes a header of a room above it, and on a door the
# map does not open, naming the file, the line and the rule; it passes a tree that keeps the map
# and an include the map lists as an exception.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/cmake" "$tree/scripts" "$tree/base" "$tree/session" "$tree/database" "$tree/script"
cp "$here/cmake/layers.txt" "$tree/cmake/"
cp "$here/scripts/check_layers.sh" "$tree/scripts/"

expect_fail() { # expected-line...
    local out
    if out="$("$tree/scripts/check_layers.sh" "$tree" 2>&1)"; then
        echo "the check passed a broken tree"; exit 1
    fi
    for want in "$@"; do
        grep -qF "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
    done
}

printf '#include "session/vantrel_user.h"\n' > "$tree/session/vantrel_user.h"
printf '// a base file\n#include "platform/com/bstr.h"\n#include "session/vantrel_user.h"\n' \
    > "$tree/base/error_log.cpp"
expect_fail "base/error_log.cpp:3: includes session/vantrel_user.h: base stands below session"

printf '#include "base/text_scan.h"\n' > "$tree/base/error_log.cpp"
printf '#include "database/vantrel_connection.h"\n' > "$tree/script/vtl_db_wd.cpp"
expect_fail "script/vtl_db_wd.cpp:1: includes database/vantrel_connection.h: no door from script to database"

printf '#include "script/qel_token.h"\n' > "$tree/script/vtl_db_wd.cpp"
printf '#include "script/qel_token.h"\n#include "base/text_scan.h"\n' > "$tree/database/a.cpp"
"$tree/scripts/check_layers.sh" "$tree" || { echo "the check refused a tree that keeps the map"; exit 1; }

printf '#include "session/vantrel_user.h"\n' > "$tree/database/a.cpp"
printf 'except database/a.cpp session/vantrel_user.h a reason\n' >> "$tree/cmake/layers.txt"
"$tree/scripts/check_layers.sh" "$tree" || { echo "the check refused a listed exception"; exit 1; }
echo "layer check: passes and fails as it should"
