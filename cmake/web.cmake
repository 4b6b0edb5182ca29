# The browser build (make web): the same game and renderer compiled by Emscripten, with the web backend
# in place of the desktop's. Emscripten's own system libraries come prebuilt; nothing is downloaded.
set(WEB_SYSTEM_INCLUDE ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${WEB_SYSTEM_INCLUDE})
# The header-only libraries Debian installs, without the rest of /usr/include (glibc's headers would
# shadow Emscripten's libc).
foreach(lib nlohmann glm stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run tools/deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${WEB_SYSTEM_INCLUDE}/${lib} SYMBOLIC)
endforeach()

# libc++ 13 has coroutines only as <experimental/coroutine>; the game throws on bad data files.
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)

# The same parts as the desktop's (cmake/sources.cmake), with the browser's backend and entry point.
set(WEB_SOURCES ${RUNTIME_SOURCES} ${GLES_SOURCES} ${WEB_BACKEND_SOURCES} ${GAME_SOURCES} ${WEB_MAIN})

# The interface's font travels with the page: a phone has no Debian fonts to read.
set(WEB_FONT /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)
if(NOT EXISTS ${WEB_FONT})
  message(FATAL_ERROR "${WEB_FONT} is missing: run tools/deps.sh")
endif()

add_executable(tumbleron_web ${WEB_SOURCES})
set_target_properties(tumbleron_web PROPERTIES OUTPUT_NAME index SUFFIX ".html")
target_include_directories(tumbleron_web PRIVATE src)
target_include_directories(tumbleron_web SYSTEM PRIVATE ${WEB_SYSTEM_INCLUDE})
target_compile_definitions(tumbleron_web PRIVATE TUMBLERON_ASSET_DIR="/assets" TUMBLERON_VERSION="${PROJECT_VERSION}")
set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
target_link_options(tumbleron_web PRIVATE
  -fexceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString
  "SHELL:--pre-js ${WEB_DIR}/pre.js"
  "SHELL:--pre-js ${WEB_DIR}/wake_lock.js"
  --shell-file ${WEB_DIR}/shell.html
  # Debian lacks the HTML minifier that an optimised link would run on the page.
  -sMINIFY_HTML=0
  # SHELL: keeps CMake from folding the two --preload-file flags into one.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT}@/fonts/interface.ttf")
set_property(TARGET tumbleron_web APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/pre.js ${WEB_DIR}/wake_lock.js ${WEB_DIR}/shell.html)
