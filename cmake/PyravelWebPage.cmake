# The page: the game compiled to WebAssembly, our own index.html with its script and style, the web
# app manifest and icons, and the game's files in packages, all in ${PYRAVEL_SITE} ready to serve.
set(PYRAVEL_SITE ${CMAKE_BINARY_DIR}/site)
set(PYRAVEL_PAGE_SOURCE ${CMAKE_SOURCE_DIR}/src/host/web/page)
find_file(PYRAVEL_FILE_PACKAGER file_packager.py PATHS /usr/share/emscripten/tools NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(PYRAVEL_WEB_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_executable(pyravel ${CMAKE_SOURCE_DIR}/src/host/web/main.cpp)
target_link_libraries(pyravel PRIVATE pyravel_host_web)
pyravel_strict_warnings(pyravel)
set_target_properties(pyravel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PYRAVEL_SITE})
target_link_options(pyravel PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1 -lwebsocket.js
  # SDL's audio waits for the first tap through these, read from a file: the names begin
  # with '$', which the build's shell would expand.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/src/host/web/library-functions.json
  "-sEXPORTED_RUNTIME_METHODS=[ccall,FS,addRunDependency,removeRunDependency]"
  # Nothing in the game calls the scene's inspection: named here, the linker keeps it.
  "-sEXPORTED_FUNCTIONS=[_main,_web_scene_json]")

# The lobby a deployment's players meet through, "HOST:PORT" of its WebSocket port, written into the
# page (a "?lobby=HOST:PORT" parameter overrides it); empty: two-player games need the parameter.
set(PYRAVEL_WEB_LOBBY "" CACHE STRING "The page's lobby for two-player games (HOST:PORT of its WebSocket port)")
configure_file(${PYRAVEL_PAGE_SOURCE}/index.html ${PYRAVEL_SITE}/index.html @ONLY)
# The page's other files, copied as they are.
set(PYRAVEL_PAGE_FILES page.js page.css pyravel.webmanifest)
set(PYRAVEL_SITE_FILES "")
foreach(file ${PYRAVEL_PAGE_FILES})
  add_custom_command(OUTPUT ${PYRAVEL_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PYRAVEL_PAGE_SOURCE}/${file} ${PYRAVEL_SITE}/${file}
    DEPENDS ${PYRAVEL_PAGE_SOURCE}/${file} VERBATIM)
  list(APPEND PYRAVEL_SITE_FILES ${PYRAVEL_SITE}/${file})
endforeach()
# The desktop icon's large sizes are the home screen's.
set(PYRAVEL_WEB_ICONS ${CMAKE_SOURCE_DIR}/build/default/icons/hicolor)
foreach(size 256 512)
  add_custom_command(OUTPUT ${PYRAVEL_SITE}/icons/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PYRAVEL_WEB_ICONS}/${size}x${size}/apps/com.vorn.pyravel.png
      ${PYRAVEL_SITE}/icons/icon-${size}.png
    DEPENDS ${PYRAVEL_WEB_ICONS}/${size}x${size}/apps/com.vorn.pyravel.png VERBATIM)
  list(APPEND PYRAVEL_SITE_FILES ${PYRAVEL_SITE}/icons/icon-${size}.png)
endforeach()

# The game's files: the package the menu needs comes before the game starts, the other one while
# the menu shows (tools/web/packages.py chooses and packs them).
set(PYRAVEL_PACKAGES menu rest)
set(PYRAVEL_PACKAGE_OUTPUTS "")
foreach(package ${PYRAVEL_PACKAGES})
  list(APPEND PYRAVEL_PACKAGE_OUTPUTS ${PYRAVEL_SITE}/${package}.data ${PYRAVEL_SITE}/${package}.data.js)
endforeach()
add_custom_command(OUTPUT ${PYRAVEL_PACKAGE_OUTPUTS}
  COMMAND ${PYRAVEL_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/packages.py --resources ${PYRAVEL_WEB_RESOURCES}
    --font ${PYRAVEL_WEB_FONT} --packager ${PYRAVEL_FILE_PACKAGER} --out ${PYRAVEL_SITE}
  DEPENDS ${PYRAVEL_WEB_RESOURCES}/manifest.json ${CMAKE_SOURCE_DIR}/tools/web/packages.py
  COMMENT "Packing the game's files for the page"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${PYRAVEL_SITE_FILES} ${PYRAVEL_PACKAGE_OUTPUTS})
add_dependencies(site pyravel)
