# Helpers shared by every folder of the tree.

# Adds each direct child folder of DIR that has a CMakeLists.txt.
function(vornik_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(path ${CMAKE_SOURCE_DIR}/${dir}/${child})
    if(IS_DIRECTORY ${path} AND EXISTS ${path}/CMakeLists.txt AND NOT child STREQUAL "platform")
      add_subdirectory(${path} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# Adds DIR itself when it has a CMakeLists.txt.
function(vornik_add_subdirectories_here dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endfunction()

# vornik_test(NAME name LABEL unit|e2e|server SOURCES ... LIBS ... [LAUNCHER script])
# One GoogleTest program; every test case becomes a ctest test with the label. A ctest
# name is the test's googletest name (no printed parameter value appended), so a
# parametrised case reads by the name its generator gave it (tests/support/CaseName.h).
# A LAUNCHER runs the program (for listing and for every case) as `script program args`,
# e.g. inside a private session the tests need.
function(vornik_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;LAUNCHER" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_LAUNCHER)
    # gtest_discover_tests runs the program through this property, also natively.
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${T_LAUNCHER})
  endif()
  gtest_discover_tests(${T_NAME} NO_PRETTY_VALUES
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# vornik_library(name SOURCES ... [HEADERS ...] LIBS ...): a static library of the tree.
#
# Each library exposes only its own headers. Its include root is a folder of the build
# tree that holds links to exactly what HEADERS names (folders or files, relative to the
# library's CMakeLists.txt; by default its own folder), each at its path from src/ (for
# code under src/) or from the top of the tree (cloud/, sim/, common/). So
# "dashboard/BoxManager.h" can be included only by code that links vornik_dashboard, and
# a library that includes a folder it does not link fails to build. Sources are listed
# one by one; nothing is globbed.
function(vornik_library name)
  cmake_parse_arguments(L "" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  if(NOT L_SOURCES)
    message(FATAL_ERROR "${name}: a library needs its SOURCES")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  vornik_expose_headers(${name} PUBLIC ${L_HEADERS})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# vornik_header_library(name [HEADERS ...] LIBS ...): headers only, exposed like a library's.
function(vornik_header_library name)
  cmake_parse_arguments(L "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  vornik_expose_headers(${name} INTERFACE ${L_HEADERS})
  target_link_libraries(${name} INTERFACE ${L_LIBS})
endfunction()

# Builds the include root of `target` (see vornik_library) and adds it with `scope`.
function(vornik_expose_headers target scope)
  set(entries ${ARGN})
  if(NOT entries)
    set(entries .)
  endif()
  set(base ${CMAKE_SOURCE_DIR})
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/src/" srcAt)
  if(srcAt EQUAL 0)
    set(base ${CMAKE_SOURCE_DIR}/src)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS entries)
    cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE source)
    string(REGEX REPLACE "/$" "" source "${source}")
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${target}: header ${entry} does not exist")
    endif()
    file(RELATIVE_PATH relative ${base} ${source})
    if(relative MATCHES "^\\.\\.")
      message(FATAL_ERROR "${target}: header ${entry} lies outside ${base}")
    endif()
    set(link ${root}/${relative})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
