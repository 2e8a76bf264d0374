# The browser build's dependencies: Debian's source packages built by scripts/web-dependencies into
# build/web-deps/prefix (on CMAKE_FIND_ROOT_PATH through the web preset), under the names the desktop
# build's targets use, so the libraries' lines stay alike.
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image reads PNG and JPEG with its own stb code, yet its config asks for libpng and libjpeg:
# nothing to find.
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(CURL REQUIRED CONFIG)
find_path(PYRAVEL_WEB_INCLUDE NAMES rapidjson/document.h utf8cpp/utf8.h xxhash/xxhash.h REQUIRED)
find_program(PYRAVEL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# The game's files come from the desktop build's content pipeline (the same pictures and sounds).
set(PYRAVEL_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/build/default/Resources" CACHE PATH
  "The content pipeline's output that the page loads")

add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::SDL2_IMAGE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_IMAGE INTERFACE SDL2_image::SDL2_image-static)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
target_include_directories(RapidJSON::RapidJSON INTERFACE ${PYRAVEL_WEB_INCLUDE})
add_library(utf8cpp INTERFACE IMPORTED)
target_include_directories(utf8cpp INTERFACE ${PYRAVEL_WEB_INCLUDE}/utf8cpp)
# Header-only: every user compiles the functions it calls.
add_library(PkgConfig::XXHASH INTERFACE IMPORTED)
target_include_directories(PkgConfig::XXHASH INTERFACE ${PYRAVEL_WEB_INCLUDE}/xxhash)
target_compile_definitions(PkgConfig::XXHASH INTERFACE XXH_INLINE_ALL)

# Catching is off in emscripten unless asked for at compile and link time; the game relies on it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
