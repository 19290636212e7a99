#!/usr/bin/env bash
# Builds the game and runs it: a window where there is a display, the headless autoplay demo where there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target busload
exec build/release/src/app/busload "$@"
