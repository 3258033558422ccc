# mrv_add_test_suites(<target> [ENVIRONMENT <var=value>...] [TIMEOUT <seconds>])
# One CTest test a GoogleTest suite of the program, named
# "<program>/<suite>" and run as "<program> --gtest_filter=<suite>.*": a
# program starts once a suite, not once a test, which under the sanitizers
# costs more than most tests do. The suites are listed when CTest starts
# (the program is asked with --gtest_list_tests), so a suite added in the
# sources is run without configuring again.
function(mrv_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"include(\"${PROJECT_SOURCE_DIR}/cmake/TestSuitesList.cmake\")
mrv_list_test_suites(\"${target}\" \"$<TARGET_FILE:${target}>\" \"${ARG_TIMEOUT}\" \"${ARG_ENVIRONMENT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# mrv_suite_list(<kind> <target> <suite>...)
# Names suites of the program for its suite listing: a file that sets
# MRV_<kind>_SUITES_<target>, read before the listing.
function(mrv_suite_list kind target)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_${kind}.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "set(MRV_${kind}_SUITES_${target} \"${ARGN}\")\n")
  get_property(files DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(INSERT files 0 "${include_file}")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "${files}")
endfunction()

# mrv_serial_test_suites(<target> <suite>...)
# The named suites of the program run one at a time, beside at most one
# other test, and start first (cmake/TestSuitesList.cmake): display tests
# that drive a sanitized program through many windows, whose bounded waits
# a fully loaded machine can outlast.
function(mrv_serial_test_suites target)
  mrv_suite_list(SERIAL ${target} ${ARGN})
endfunction()

# mrv_alone_test_suites(<target> <suite>...)
# The named suites leave their process changed for good (a plug-in stays
# loaded after they free it): they never share it with other suites in
# the test command's batches (cmake/TestSuitesList.cmake).
function(mrv_alone_test_suites target)
  mrv_suite_list(ALONE ${target} ${ARGN})
endfunction()

# mrv_link_port_test_suites(<target> <suite>...)
# The named suites use the link's fixed port 9966 (the host plug-ins'):
# they share the CTest resource lock link_port_9966 and run one at a time.
# Fixtures that take the port as an argument use a free one instead.
function(mrv_link_port_test_suites target)
  mrv_suite_list(LINK_PORT ${target} ${ARGN})
endfunction()

# mrv_long_test_suites(<target> <suite>...)
# The named suites take the longest (half a minute or more under the
# sanitizers): CTest starts them first (COST) even on a clean clone, which
# has no record of earlier times, so that no one of them is left running
# alone at the end.
function(mrv_long_test_suites target)
  mrv_suite_list(LONG ${target} ${ARGN})
endfunction()
