#!/usr/bin/env bash
# Checks the layer map of cmake/layers.txt: every `#include "room/..."` of a room's sources must
# name a header of its own room, of a room on a lower floor, or of a room its floor opens a door
# to, unless the map lists the include as an exception. Prints each break as
# "file:line: includes header: rule" and fails when there is one.
#   scripts/check_layers.sh [root]     (default: the tree this script belongs to)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

awk '
    FNR == 1 { file_index++ }
    file_index == 1 {
        sub(/#.*/, "")
        if ($1 == "floor") {
            ++floors
            for (i = 2; i <= NF; ++i) { floor_of[$i] = floors; rooms[++room_count] = $i }
        } else if ($1 == "door") {
            door[$2 " " $3] = 1
        } else if ($1 == "except") {
            except[$2 " " $3] = 1
        } else if (NF > 0) {
            printf "cmake/layers.txt:%d: unknown line\n", FNR; bad = 1
        }
        next
    }
    function room_of(path,    i, best, r) {
        best = ""
        for (i = 1; i <= room_count; ++i) {
            r = rooms[i]
            if (index(path, r "/") == 1 && length(r) > length(best)) best = r
        }
        return best
    }
    FNR == 1 { from = room_of(FILENAME) }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        header = $0
        sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        to = room_of(header)
        if (to == "" || to == from) next
        if (floor_of[to] < floor_of[from]) next
        if ((from " " to) in door) next
        if ((FILENAME " " header) in except) next
        rule = floor_of[to] == floor_of[from] ? "no door from " from " to " to \
                                              : from " stands below " to
        printf "%s:%d: includes %s: %s\n", FILENAME, FNR, header, rule
        bad = 1
    }
    END { exit bad }
' cmake/layers.txt $(awk '$1 == "floor" { for (i = 2; i <= NF; ++i) print $i }' cmake/layers.txt |
      xargs -I{} find {} -name '*.h' -o -name '*.cpp' 2>/dev/null | sort -u) || {
    echo "layer map broken: see cmake/layers.txt" >&2
    exit 1
}
