cmake_minimum_required(VERSION 3.25)
# Run after a test program is linked (cmake -P): lists its cases and writes the
# ctest file that runs them, one process per test suite; the suites named in
# CASE_PER_PROCESS run one process per case, as their cases share state that
# lives as long as the process (the singletons the client makes on first use).
#   -D PROGRAM=<test program> -D OUTPUT=<ctest file> -D NAME=<program name>
#   -D CASE_PER_PROCESS=<suite;suite> -D SUITE_TIMEOUT=<s> -D CASE_TIMEOUT=<s>
#   -D SAMPLE_MEDIA=<the folder of the sample service's made media>
#   -D COST=<how long a suite of the program takes, relative: ctest starts the costly first>
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}): ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(body "# Generated from ${PROGRAM} --gtest_list_tests\n")
macro(add_entry test_name filter timeout)
  string(APPEND body
    "add_test([=[${test_name}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([=[${test_name}]=] PROPERTIES ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;ORVELLE_SAMPLE_MEDIA=${SAMPLE_MEDIA}]==] TIMEOUT ${timeout} LABELS ${NAME} COST ${COST})\n")
endmacro()
foreach(line IN LISTS lines)
  # Listing lines: "Suite." (or "Prefix/Suite.  # TypeParam = ..."), then "  Case" (or "  Case/0  # GetParam() = ...").
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" bare)
  if(bare STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    string(REGEX REPLACE "\\.$" "" suite "${bare}")
    if(NOT suite IN_LIST CASE_PER_PROCESS)
      add_entry("${suite}" "${suite}.*" ${SUITE_TIMEOUT})
    endif()
  elseif(suite IN_LIST CASE_PER_PROCESS)
    add_entry("${suite}.${bare}" "${suite}.${bare}" ${CASE_TIMEOUT})
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${body}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
