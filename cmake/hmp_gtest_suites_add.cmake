# Runs at test time (included by the file hmp_gtest_suites writes): lists the tests of one
# GoogleTest executable and declares one CTest test per test suite, so that a suite runs in one
# process. Suites named in split run one process per test.
cmake_minimum_required(VERSION 3.20)

function(hmp_gtest_suites_write executable working_dir label split ctest_file timeout)
  execute_process(
    COMMAND "${executable}" --gtest_list_tests
    WORKING_DIRECTORY "${working_dir}"
    TIMEOUT ${timeout}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${executable} failed (${result}):\n${output}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    # Drop gtest's "# GetParam() = ..." and "# TypeParam = ..." comments.
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  (.+)$")
      set(test "${CMAKE_MATCH_1}")
      if(suite IN_LIST split AND NOT test MATCHES "^DISABLED_")
        set(name "${label}/${suite}.${test}")
        string(APPEND script "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.${test}]==])\n")
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] LABELS ${label})\n")
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite IN_LIST split AND NOT suite MATCHES "^DISABLED_")
        set(name "${label}/${suite}")
        string(APPEND script "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] LABELS ${label})\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${ctest_file}" "${script}")
endfunction()
