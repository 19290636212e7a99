#!/usr/bin/env bash
# The web build: installs emscripten (Debian), builds the libraries once into the cache
# (scripts/web-deps.sh), builds the game to build/web/ (index.html, .js, .wasm, .data, the app's
# manifest, icons and service worker, and their brotli and gzip copies) and serves it on
# http://127.0.0.1:8080/.
#   scripts/web.sh [--build-only] [--port N] [--lan] [--node-tests]
#     --build-only  build, do not serve
#     --lan         serve on every network interface, for a phone on the same network (this
#                   exposes the game to that network; off by default)
#     --node-tests  also build the test suite for wasm and run it under node (slow; not in CI)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1 port=8080 lan=() node_tests=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="$2"; shift ;;
    --lan) lan=(--lan) ;;
    --node-tests) node_tests=1 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/setup.sh web
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
prefix="$(bash scripts/web-deps.sh | tail -1)"
export BUSLOAD_WEB_PREFIX="$prefix"
export EM_CACHE="${EM_CACHE:-$(dirname "$prefix")/emcache}"
jobs="${BUSLOAD_JOBS:-$(nproc)}"
cmake --preset web -DBUSLOAD_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs" --target busload
ls -l build/web/index.{html,js,wasm,data}{,.br}
if [ "$node_tests" = 1 ]; then
  bash tests/web/node_suite.sh
fi
if [ "$serve" = 1 ]; then
  exec python3 scripts/web_serve.py --dir build/web --port "$port" "${lan[@]}"
fi
