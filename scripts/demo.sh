#!/usr/bin/env bash
# Builds the agent and shows what it sees on this computer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${TOLVANE_BUILD_DIR:-build}
agent="$build/Tolvane.app/Contents/MacOS/Tolvane"
echo "== $agent version"
"$agent" version
echo "== $agent list"
"$agent" list || true
