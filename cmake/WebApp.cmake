# The game's page: index.html, index.js, index.wasm and index.data (the assets and the fonts,
# packed once) in build/web/, then the manifest, the icons, the service worker and a brotli and a
# gzip copy of each file (scripts/web_pack.py). Included for the busload target in the web build.
set(BUSLOAD_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the web build's page is written")
set(web_dir "${CMAKE_SOURCE_DIR}/src/app/web")
set_target_properties(busload PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${BUSLOAD_WEB_OUT}")
set(font_dir /usr/share/fonts/truetype/dejavu)
target_link_options(busload PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','FS','addRunDependency','removeRunDependency']"
  "SHELL:--js-library ${web_dir}/library.js"
  # SHELL: keeps the repeated option words (CMake folds duplicates otherwise).
  "SHELL:--shell-file ${web_dir}/shell.html" "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
# Relink when the page or the assets change.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
file(GLOB web_page_files CONFIGURE_DEPENDS "${web_dir}/*.webmanifest" "${web_dir}/sw.js" "${web_dir}/icons/*")
set_property(TARGET busload APPEND PROPERTY LINK_DEPENDS "${web_dir}/shell.html;${web_dir}/pre.js;${web_dir}/library.js;${web_assets};${web_page_files}")
# After each link: the manifest, the icons and the service worker (with this build's version),
# and the compressed copies the server sends.
find_program(BUSLOAD_PYTHON3 python3 REQUIRED)
add_custom_command(TARGET busload POST_BUILD
  COMMAND "${BUSLOAD_PYTHON3}" "${CMAKE_SOURCE_DIR}/scripts/web_pack.py" --dir "${BUSLOAD_WEB_OUT}" --web-src "${web_dir}"
  VERBATIM)
