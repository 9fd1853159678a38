# kestrion_add_test_suites(<target> [PREFIX <prefix>] [WORKING_DIRECTORY <dir>]
#                          [PROPERTIES <name> <value>...])
#
# Registers one CTest test per GoogleTest suite of a test program, named
# <prefix><suite>. A process per test cost thirty times what the tests
# themselves did (a sanitized program takes most of a second to start), and
# it hid tests that leave state behind for the next. Each process runs its
# suite in a shuffled order, and GoogleTest prints the seed, so an order
# dependence shows and can be repeated with --gtest_random_seed.
#
# The suites are listed after each link (the program's --gtest_list_tests);
# until the program is built, a placeholder test fails in its place.
set(_kestrion_list_suites_script ${CMAKE_CURRENT_LIST_DIR}/KestrionListSuites.cmake)

function(kestrion_add_test_suites target)
  cmake_parse_arguments(ARG "" "PREFIX;WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(_suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(_include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D PROGRAM=$<TARGET_FILE:${target}>
      -D OUT=${_suites_file}
      -D WORKING_DIRECTORY=${ARG_WORKING_DIRECTORY}
      -P ${_kestrion_list_suites_script}
    BYPRODUCTS ${_suites_file}
    VERBATIM)

  # The properties as CTest script arguments, each value quoted.
  set(_props "")
  set(_is_name TRUE)
  foreach(_p IN LISTS ARG_PROPERTIES)
    if(_is_name)
      string(APPEND _props " ${_p}")
      set(_is_name FALSE)
    else()
      string(APPEND _props " [==[${_p}]==]")
      set(_is_name TRUE)
    endif()
  endforeach()

  set(_program "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT ${_include_file} CONTENT
"if(EXISTS [==[${_suites_file}]==])
  include([==[${_suites_file}]==])
  foreach(_suite IN LISTS kestrion_suites)
    set(_name \"${ARG_PREFIX}\${_suite}\")
    add_test(\${_name} [==[${_program}]==] \"--gtest_filter=\${_suite}.*\" --gtest_shuffle)
    set_tests_properties(\${_name} PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==]${_props})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include_file})
endfunction()
