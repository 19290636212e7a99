# The web build: Emscripten's toolchain plus the libraries scripts/web-deps.sh built into its
# cache (BUSLOAD_WEB_PREFIX). Used by the `web` preset.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT BUSLOAD_WEB_PREFIX AND DEFINED ENV{BUSLOAD_WEB_PREFIX})
  set(BUSLOAD_WEB_PREFIX "$ENV{BUSLOAD_WEB_PREFIX}")
endif()
if(NOT BUSLOAD_WEB_PREFIX)
  message(FATAL_ERROR "BUSLOAD_WEB_PREFIX is not set: run scripts/web.sh (it builds the libraries first)")
endif()
set(BUSLOAD_WEB_PREFIX "${BUSLOAD_WEB_PREFIX}" CACHE PATH "Libraries built for the web build")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BUSLOAD_WEB_PREFIX)  # the configure checks see it too
# Our prefix first, so the sysroot's own SDL2 package never shadows the one built from source.
list(PREPEND CMAKE_FIND_ROOT_PATH "${BUSLOAD_WEB_PREFIX}")
set(SDL2_DIR "${BUSLOAD_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "${BUSLOAD_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CMake has no whole-archive feature for this toolchain.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive" "<LINK_ITEM>" "-Wl,--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Exceptions are caught by the game (bad files are reported, not fatal): native wasm exceptions.
# Our SDL2 comes from the prefix, never emcc's port.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -sUSE_SDL=0")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sUSE_SDL=0")
