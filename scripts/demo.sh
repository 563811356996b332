#!/usr/bin/env bash
# Builds the module and the console client, then runs a short demonstration session
# in a fresh temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# A fresh database from the set-up tool, checked with one query through the data-access layer.
echo "== Database set-up =="
"$root/build/tools/vantrel-db" init "$work/db"
echo "== Database set-up (Oracle) =="
"$root/build/tools/vantrel-db" init "$work/oradb" --oracle

"$root/build/client/vantrel" demo
