#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when any is missing.
set -euo pipefail
pkgs=(cmake g++ ninja-build pkg-config libgtest-dev googletest libgmock-dev libbenchmark-dev
      libbullet-dev librecast-dev libsdl2-dev nlohmann-json3-dev libstb-dev libglm-dev
      libgl-dev libegl-dev libgles-dev xvfb xauth mesa-utils fonts-dejavu-core libimgui-dev
      python3-matplotlib libxtst6)
# `setup.sh web`: also what the web build and its browser test need.
if [ "${1:-}" = web ]; then
  pkgs+=(emscripten chromium python3-websocket curl xz-utils ca-certificates brotli)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
