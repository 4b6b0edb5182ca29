# Every build's sources, by part, in one place: the native targets (CMakeLists.txt) and the browser's
# (cmake/web.cmake) both take theirs from here.
set(SRC ${CMAKE_SOURCE_DIR}/src)

# The runtime: everything the game asks of a device, without a backend.
file(GLOB_RECURSE RUNTIME_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/*.cpp)
list(FILTER RUNTIME_SOURCES EXCLUDE REGEX ".*/platform/(headless|gles|sdl|web)/.*")

# The backends, and the renderer the windowed ones share.
file(GLOB_RECURSE HEADLESS_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/headless/*.cpp)
file(GLOB_RECURSE GLES_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/gles/*.cpp)
file(GLOB_RECURSE SDL_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/sdl/*.cpp)
file(GLOB_RECURSE WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${SRC}/platform/web/*.cpp)

# The game and the app around it, without the entry points.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${SRC}/game_flow/*.cpp ${SRC}/player/*.cpp ${SRC}/ui/*.cpp ${SRC}/services/*.cpp ${SRC}/ads/*.cpp
  ${SRC}/app/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/app/(main\\.cpp|web/.*)$")

# The entry points: the desktop's (window or headless) and the browser's.
set(NATIVE_MAIN ${SRC}/app/main.cpp)
set(WEB_MAIN ${SRC}/app/web/main.cpp)
