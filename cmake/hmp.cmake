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

# Where shared/testdata lives (beside the checkout, unless given with -DHMP_SHARED_TESTDATA=...,
# as a worktree elsewhere needs); tests skip when it is absent.
if(NOT HMP_SHARED_TESTDATA)
  get_filename_component(HMP_SHARED_TESTDATA "${CMAKE_SOURCE_DIR}/../shared/testdata" ABSOLUTE)
endif()

# hmp_add_library(<name> [DEPENDS <lib>...] [LIBS <system lib>...])
# One static library per subsystem folder, built from every .cpp below it.
function(hmp_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  else()
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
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
