#!/usr/bin/env bash
# The balance report: the autopilot plays the campaign (levels 1 to 28) for seeds 1 to 10, one
# process per seed over all cores, and the report with its pictures is drawn into docs/balance/
# (docs/balance.md says what it shows and how each number is measured).
#   scripts/balance.sh [seeds (default 1-10)] [more balance options, e.g. --economy FILE]
# BALANCE_OUT sets the report's folder (default docs/balance); the raw run stays in
# build/release/balance-run.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-1-10}"
shift || true
out="${BALANCE_OUT:-docs/balance}"
run="build/release/balance-run"
cmake --preset release >/dev/null
cmake --build --preset release -j "${BUSLOAD_JOBS:-4}" --target balance busload
# Debian's matplotlib belongs to the system's python, which need not be the first on the path.
python=python3
python3 -c 'import matplotlib' 2>/dev/null || python=/usr/bin/python3
"$python" -c 'import matplotlib' 2>/dev/null || { echo "balance: python3-matplotlib is missing (scripts/setup.sh)"; exit 2; }

export BUSLOAD_DATA_DIR="build/release/balance-data"
mkdir -p "$BUSLOAD_DATA_DIR"
start=$(date +%s)
build/release/tools/balance/balance run --seeds "$seeds" --out "$run" "$@"
mkdir -p "$out"
rm -rf "$out/replays"
"$python" tools/balance/report.py "$run/results.json" --out "$out" --replays-to "$out/replays" --repo .
echo "balance: report in $out/index.html ($(( $(date +%s) - start )) s, $(nproc) cores)"
