# cmake -D PROGRAM=<test program> -D OUT=<file> -D WORKING_DIRECTORY=<dir>
#       -P KestrionListSuites.cmake
# Writes the GoogleTest suites of PROGRAM, in its own order, as the list
# kestrion_suites that kestrion_add_test_suites' CTest file reads.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _status
  TIMEOUT 120)
if(NOT _status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${_status}):\n${_out}\n${_err}")
endif()
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites "")
foreach(_line IN LISTS _lines)
  # A suite's line starts in the first column and ends with a dot, before
  # any "# TypeParam = ..." note; its tests follow, indented.
  if(_line MATCHES "^([^ #][^ ]*)\\.( |$)")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT _suites)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
set(_text "set(kestrion_suites\n")
foreach(_s IN LISTS _suites)
  string(APPEND _text "  [==[${_s}]==]\n")
endforeach()
string(APPEND _text ")\n")
# Written only when the list changed, so CTest's file stays put otherwise.
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${_text}")
