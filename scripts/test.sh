#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
preset="${BUSLOAD_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# A short run of each fuzz target (BUSLOAD_FUZZ_SECONDS each, 0 to skip) where clang is installed.
fuzz_seconds="${BUSLOAD_FUZZ_SECONDS:-10}"
if [ "$fuzz_seconds" != 0 ] && command -v clang++-14 >/dev/null &&
   [ -e "$(clang++-14 -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]; then
  BUSLOAD_JOBS="${BUSLOAD_JOBS:-$(nproc)}" bash scripts/fuzz.sh "$fuzz_seconds"
  # The content generator writes the same files built with clang as with gcc.
  cmake --build --preset fuzz -j "$(nproc)" --target contentgen >/dev/null
  build/fuzz/tools/contentgen/contentgen --check
fi
# The web build in headless chromium (BUSLOAD_WEB=0 skips it): emscripten and chromium come from
# Debian; the libraries are built once into a cache outside the clone (docs/web.md).
if [ "${BUSLOAD_WEB:-1}" != 0 ]; then
  bash tests/web/run.sh
fi
# Last, so its summary closes the output.
ctest --preset "$preset"
