# Run by CTest (see cmake/TestSuites.cmake): asks a test program for its
# suites and adds one test a suite.
function(mrv_list_test_suites name program timeout environment)
  if(NOT EXISTS "${program}")
    add_test("${name}/NOT_BUILT" "${program}")
    return()
  endif()
  # Listing a sanitized program on a busy machine can take a while.
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    # The failure shows as a test of its own: it lists again, for the
    # program's words, and always fails (its suites were not run).
    add_test("${name}/LISTING_FAILED" sh -c "\"$0\" --gtest_list_tests; exit 1" "${program}")
    return()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suites start in the first column ("Suite." or "Prefix/Suite/0.  # ...").
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      add_test("${name}/${suite}" "${program}" "--gtest_filter=${suite}.*")
      set_tests_properties("${name}/${suite}" PROPERTIES TIMEOUT "${timeout}"
                           ENVIRONMENT "${environment}")
      list(FIND MRV_SERIAL_SUITES_${name} "${suite}" serial)
      if(NOT serial EQUAL -1)
        set_tests_properties("${name}/${suite}" PROPERTIES RUN_SERIAL TRUE)
      endif()
      list(FIND MRV_LINK_PORT_SUITES_${name} "${suite}" port)
      if(NOT port EQUAL -1)
        set_tests_properties("${name}/${suite}" PROPERTIES RESOURCE_LOCK link_port_9966)
      endif()
      list(FIND MRV_LONG_SUITES_${name} "${suite}" long)
      if(NOT long EQUAL -1)
        set_tests_properties("${name}/${suite}" PROPERTIES COST 1000)
      endif()
    endif()
  endforeach()
endfunction()
