# Every dependency is a Debian package (see scripts/debian-packages.txt) found here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
# The desktop's pixel files (engine/PixelFile.h) are LZ4 blocks.
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
# The lobby's WebSocket gate, for browsers: Boost.Beast on Boost.Asio (headers only).
find_package(Boost 1.74 REQUIRED CONFIG)
# The lobby tells look-alike player names apart with ICU's confusable skeletons.
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(utf8cpp REQUIRED CONFIG)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# The content pipeline runs on Debian's interpreter, which has the imaging packages.
find_program(PYRAVEL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# Sounds are rendered from scores with FluidSynth and the General MIDI SoundFont, shaped with sox,
# measured with ffmpeg and encoded with oggenc; the pipeline calls them by name.
find_file(PYRAVEL_GM_SOUNDFONT FluidR3_GM.sf2 PATHS /usr/share/sounds/sf2 NO_DEFAULT_PATH REQUIRED)
foreach(tool fluidsynth sox ffmpeg oggenc)
  find_program(PYRAVEL_TOOL_${tool} ${tool} REQUIRED)
endforeach()
# Debian's RapidJSON config gives include directories only; a target keeps the users' lines alike.
if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  target_include_directories(RapidJSON::RapidJSON INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
endif()
