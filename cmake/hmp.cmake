# Shared build settings and helpers for the subsystem libraries and their tests.

add_compile_options(-Wall -Wextra -Werror -Wno-unused-parameter)
# GCC 12 reports std::basic_string concatenations as overlapping copies at -O2/-O3 (a known false
# positive of its -Wrestrict); every other warning stays an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(HMP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# Debug trees carry compressed debug sections: uncompressed, the test programs alone take gigabytes.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

# Where shared/testdata lives (beside the checkout, unless given with -DHMP_SHARED_TESTDATA=...,
# as a worktree elsewhere needs); tests skip when it is absent.
if(NOT HMP_SHARED_TESTDATA)
  get_filename_component(HMP_SHARED_TESTDATA "${CMAKE_SOURCE_DIR}/../shared/testdata" ABSOLUTE)
endif()

# hmp_include_root(<folder> <out-var>)
# Headers are included as "<folder>/file.h" from the source root. Each folder gets an include root
# of its own in the build tree that holds only that folder (a link to it), so a target sees the
# folders of the targets it links and no others: an include of a higher folder from a lower one
# fails to build.
function(hmp_include_root folder out_var)
  set(root "${CMAKE_BINARY_DIR}/include_roots/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

# hmp_add_library(<name> [DEPENDS <lib>...] [LIBS <system lib>...])
# One static library per subsystem folder, built from every .cpp below it. It exposes its own
# folder and, through DEPENDS, the folders below it that it uses.
function(hmp_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  hmp_include_root(${folder} include_root)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${include_root}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  else()
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${include_root}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY HMP_LIBRARIES ${name})
endfunction()

# Fuzz builds instrument every library for libFuzzer's coverage feedback.
if(HMP_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Qt 6 enters with the user-interface folders; the core folders never link it.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
set(CMAKE_AUTOMOC OFF)

# hmp_use_qt(<target>): a target that links Qt and has Q_OBJECT classes.
function(hmp_use_qt target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE Qt6::Widgets Qt6::PrintSupport)
  else()
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()

# Declares the GoogleTest executable target's tests to CTest, one test per test suite (a suite runs
# in one process; starting a process per test cost more than most tests). The list is read when
# CTest runs, after the build. SPLIT names suites whose tests run one process each.
function(hmp_gtest_suites target)
  cmake_parse_arguments(arg "" "LABEL;WORKING_DIRECTORY" "SPLIT" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/hmp_gtest_suites_add.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${ctest_file}\" OR \"$<TARGET_FILE:${target}>\" IS_NEWER_THAN \"${ctest_file}\"
     OR \"${script}\" IS_NEWER_THAN \"${ctest_file}\")
    include(\"${script}\")
    hmp_gtest_suites_write(\"$<TARGET_FILE:${target}>\" \"${arg_WORKING_DIRECTORY}\" \"${arg_LABEL}\"
                           \"${arg_SPLIT}\" \"${ctest_file}\" 120)
  endif()
  include(\"${ctest_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
