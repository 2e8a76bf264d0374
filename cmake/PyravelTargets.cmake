# Helpers that turn one source folder into one library, test binary or benchmark.

# Warnings are errors in our own code, never in third-party headers.
function(pyravel_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
endfunction()

# pyravel_library(NAME DIR <folder> [RECURSE] [EXCLUDE files...] [DEPS targets...])
# Every .cpp directly in <folder> (or below it with RECURSE) becomes part of NAME, except the EXCLUDE
# names (a platform's own implementations). A folder without sources yet yields an interface library,
# so dependants still link.
function(pyravel_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ARG_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    pyravel_strict_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pyravel_tests(NAME DIR <folder> LABEL <label> [DEPS targets...])
# One GoogleTest binary per test folder. A folder with its own TestMain.cpp supplies main().
function(pyravel_tests name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/TestMain.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    PYRAVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PYRAVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  pyravel_strict_warnings(${name})
  # Test names are the cases' own names, never the printed parameter (which can hold pointer bytes
  # that change between builds), so that ctest -R and --rerun-failed can find them again.
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# pyravel_benchmark(NAME SOURCES... DEPS targets...)
function(pyravel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  pyravel_strict_warnings(${name})
endfunction()

# pyravel_fuzz_target(NAME SOURCE <files...> CORPUS <folder> DEPS targets...)
# With PYRAVEL_FUZZ the target is a libFuzzer binary run for a bounded time (label "fuzz");
# otherwise it replays its seed corpus through a plain main, so every build checks the seeds.
function(pyravel_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCE;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  add_dependencies(fuzzers ${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  pyravel_strict_warnings(${name})
  if(PYRAVEL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
        sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${name}>' -max_total_time=\${PYRAVEL_FUZZ_SECONDS:-20} -rss_limit_mb=2048 '${work}' '${ARG_CORPUS}'")
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
endfunction()

# Adds every immediate subfolder of the current folder that has its own CMakeLists.txt.
macro(pyravel_add_subfolders)
  file(GLOB _pyravel_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_pyravel_child ${_pyravel_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_pyravel_child}/CMakeLists.txt)
      add_subdirectory(${_pyravel_child})
    endif()
  endforeach()
endmacro()
