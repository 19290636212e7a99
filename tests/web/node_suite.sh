#!/usr/bin/env bash
# The game's test suite built for WebAssembly and run under node (scripts/web.sh --node-tests):
# the same tests as the desktop, headless (no window), against the wasm build of the engine and
# its libraries. GoogleTest comes from Debian's googletest source (/usr/src/googletest), built
# into the web cache. Slow (the whole suite compiled a second time); not part of CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
prefix="$(bash scripts/web-deps.sh | tail -1)"
cache="$(dirname "$prefix")"
export BUSLOAD_WEB_PREFIX="$prefix"
export EM_CACHE="${EM_CACHE:-$cache/emcache}"
jobs="${BUSLOAD_JOBS:-$(nproc)}"
if [ ! -e "$prefix/.built-gtest" ]; then
  echo "node suite: GoogleTest"
  emcmake cmake -S /usr/src/googletest -B "$cache/build/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS=-fwasm-exceptions >/dev/null
  cmake --build "$cache/build/gtest" -j "$jobs" >/dev/null
  cmake --install "$cache/build/gtest" >/dev/null
  touch "$prefix/.built-gtest"
fi
here="$PWD/tests/web"
# Each test process runs through node_run.sh, which gives it a data folder of its own: inside
# WebAssembly every process has the same id, so the usual per-process folder would be shared.
cmake -S . -B build/web-node -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/WebToolchain.cmake" \
  -DBUSLOAD_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUSLOAD_WINDOW=OFF -DBUSLOAD_BENCH=OFF \
  -DBUSLOAD_TOOLS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$here/node_run.sh" \
  "-DCMAKE_EXE_LINKER_FLAGS=-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=4194304 --pre-js $here/node_env.js" >/dev/null
# The window's tests need the window (SDL, OpenGL): everything else is built and run.
targets=()
for d in tests/*/; do
  n=$(basename "$d")
  [ "$n" = render ] && continue
  [ "$n" = balance ] && continue  # runs the balance tool, which this build leaves out
  ls "$d"*_test.cpp >/dev/null 2>&1 && targets+=("tests_$n")
done
cmake --build build/web-node -j "$jobs" --target busload "${targets[@]}"
# Tests that fork, capture stderr, run the game's executable or need a display cannot pass under
# node (docs/web.md lists them).
ctest --test-dir build/web-node -j "$jobs" -E '_NOT_BUILT$' "$@"
