#!/usr/bin/env bash
# Fetches the sources of the web build's libraries from Debian's archive (pinned versions and
# checksums below) and builds them once with the Emscripten toolchain into a cache folder outside
# the clone: ${BUSLOAD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busload-web}. A later run finds
# them built and does nothing. Prints the install prefix on its last line.
#   scripts/web-deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
cache="${BUSLOAD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busload-web}"
prefix="$cache/prefix"
jobs="${BUSLOAD_JOBS:-$(nproc)}"
mkdir -p "$cache/src" "$cache/dl" "$prefix/include" "$prefix/lib/pkgconfig"

pool=http://deb.debian.org/debian/pool/main
# name | archive path | sha256
sources=(
  "sdl2|libs/libsdl2/libsdl2_2.26.5%2bdfsg.orig.tar.gz|b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3"
  "bullet|b/bullet/bullet_3.24%2bdfsg.orig.tar.xz|43c1edae2024ba18bb5d7bfd3bb2394b066a79151a29789504a2d8efcdc333d7"
  "recast|r/recastnavigation/recastnavigation_1.6.0%2bdfsg.orig.tar.gz|d2f4a25e6e21d72f0cea4dd45152c790ffb312d7675582126602242102bdfec7"
  "imgui|i/imgui/imgui_1.86%2bds.orig.tar.xz|0dace0e8e57d298eb6e93af12dc19420cb96330832f6495c733b90aeeef11f64"
  "stb|libs/libstb/libstb_0.0%7egit20220908.8b5f1f3%2bds.orig.tar.xz|6949c8ff9f86d982cff1b384f1301a731cbaf3b3fa4d1728c7b48a02386d31d8"
)

command -v emcmake >/dev/null || { echo "web-deps.sh: emscripten is not installed (scripts/setup.sh web)" >&2; exit 2; }
# Debian's emscripten runs on the node found first on PATH; Debian's node needs its module path.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EM_CACHE="${EM_CACHE:-$cache/emcache}"
if [ ! -e "$EM_CACHE/sysroot_install.stamp" ]; then
  # The system libraries built by emcc go to a cache of our own (the packaged one is root's).
  mkdir -p "$EM_CACHE"
  cp -a /usr/share/emscripten/cache/. "$EM_CACHE/" 2>/dev/null || true
fi

fetch() {  # name path sha -> unpacked source folder $cache/src/name
  local name=$1 path=$2 sha=$3 file="$cache/dl/${2##*/}"
  if [ -e "$cache/src/$name/.unpacked-$sha" ]; then return; fi
  if [ ! -e "$file" ] || ! echo "$sha  $file" | sha256sum -c --status; then
    echo "web-deps: fetching $pool/$path" >&2
    curl -sSfL --retry 3 -o "$file.part" "$pool/$path"
    mv "$file.part" "$file"
  fi
  echo "$sha  $file" | sha256sum -c --status || { echo "web-deps: checksum mismatch for $file" >&2; exit 1; }
  rm -rf "$cache/src/$name" && mkdir -p "$cache/src/$name"
  tar -xf "$file" -C "$cache/src/$name" --strip-components=1
  touch "$cache/src/$name/.unpacked-$sha"
}

# Compiled without fused multiply-adds, as the game is, so the physics and navigation round as
# on the desktop. The stamps name the flags: a cache built with other flags is built again.
fpflags="-ffp-contract=off"
built() { [ -e "$prefix/.built-$1-fp-contract-off" ]; }
done_() { touch "$prefix/.built-$1-fp-contract-off"; }

cmake_build() {  # name [cmake options...]
  local name=$1; shift
  emcmake cmake -S "$cache/src/$name" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$fpflags" -DCMAKE_CXX_FLAGS="$fpflags" "$@" >"$cache/build-$name.log" 2>&1 ||
    { tail -30 "$cache/build-$name.log" >&2; exit 1; }
  cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build-$name.log" 2>&1 &&
    cmake --install "$cache/build/$name" >>"$cache/build-$name.log" 2>&1 ||
    { tail -30 "$cache/build-$name.log" >&2; exit 1; }
}

for s in "${sources[@]}"; do IFS='|' read -r n p h <<<"$s"; fetch "$n" "$p" "$h"; done

t0=$SECONDS
# SDL2's configure step runs hundreds of one-line compiles, one at a time: it runs beside the
# others.
sdl_pid=
if ! built sdl2; then
  echo "web-deps: SDL2" >&2
  # Threads off: a page served over the local network gets no shared memory.
  ( cmake_build sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF && done_ sdl2 ) &
  sdl_pid=$!
fi
if ! built bullet; then
  echo "web-deps: Bullet" >&2
  cmake_build bullet -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
  done_ bullet
fi
if ! built recast; then
  echo "web-deps: Recast/Detour" >&2
  cmake_build recast -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF \
    -DBUILD_SHARED_LIBS=OFF
  done_ recast
fi
if ! built stb; then
  echo "web-deps: stb" >&2
  s="$cache/src/stb" b="$cache/build/stb"
  mkdir -p "$b" "$prefix/include/stb"
  cp "$s"/stb_*.h "$prefix/include/stb/"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n#define STB_RECT_PACK_IMPLEMENTATION\n#include "stb_rect_pack.h"\n#define STB_TRUETYPE_IMPLEMENTATION\n#include "stb_truetype.h"\n' >"$b/stb.c"
  emcc -O2 $fpflags -I"$s" -c "$b/stb.c" -o "$b/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$b/stb.o"
  printf 'prefix=%s\nName: stb\nDescription: stb\nVersion: 0.0\nLibs: -L${prefix}/lib -lstb\nCflags: -I${prefix}/include/stb\n' "$prefix" \
    >"$prefix/lib/pkgconfig/stb.pc"
  done_ stb
fi
if [ -n "$sdl_pid" ]; then wait "$sdl_pid" || { echo "web-deps: SDL2 failed (see $cache/build-sdl2.log)" >&2; exit 1; }; fi
built sdl2 || { echo "web-deps: SDL2 is not built" >&2; exit 1; }
if ! built imgui; then
  echo "web-deps: Dear ImGui" >&2
  s="$cache/src/imgui" b="$cache/build/imgui"
  mkdir -p "$b" "$prefix/include/imgui/backends"
  cp "$s"/*.h "$prefix/include/imgui/"
  cp "$s"/backends/imgui_impl_sdl.h "$s"/backends/imgui_impl_opengl3.h "$s"/backends/imgui_impl_opengl3_loader.h \
    "$prefix/include/imgui/backends/" 2>/dev/null || cp "$s"/backends/imgui_impl_sdl.h "$s"/backends/imgui_impl_opengl3.h "$prefix/include/imgui/backends/"
  objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    o="$b/$(basename "$f").o"
    em++ -O2 $fpflags -std=c++17 -sUSE_SDL=0 -I"$s" -I"$prefix/include/SDL2" -I"$prefix/include/stb" -c "$s/$f.cpp" -o "$o"
    objs+=("$o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  printf 'prefix=%s\nName: imgui\nDescription: imgui\nVersion: 1.86\nLibs: -L${prefix}/lib -limgui\nCflags: -I${prefix}/include/imgui\n' "$prefix" \
    >"$prefix/lib/pkgconfig/imgui.pc"
  done_ imgui
fi
if ! built headers2; then
  # Header-only libraries and the OpenGL declarations, copied from the installed Debian packages.
  mkdir -p "$prefix/include/GL" "$prefix/include/KHR"
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake" && cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
  cp /usr/include/KHR/khrplatform.h "$prefix/include/KHR/"
  [ -d /usr/include/glm ] && cp -r /usr/include/glm "$prefix/include/"
  done_ headers2
fi
[ $((SECONDS - t0)) -gt 0 ] && echo "web-deps: built in $((SECONDS - t0)) s" >&2
echo "$prefix"
