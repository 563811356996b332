#!/usr/bin/env bash
# Builds the module and the console client, then runs a short demonstration session
# in a fresh temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$root/build/client/vantrel" demo
