# Run by CTest (see cmake/TestSuites.cmake): asks a test program for its
# suites and adds one test a suite. With MRV_TEST_BATCHES set in the
# environment (the test command sets it), the program's short suites run
# instead in batches, a process a batch, named "<program>/<first>..<last>":
# a sanitized program's start costs more than most of them. The own times
# of the suites, as cmake/suite-costs.txt lists them (scripts/suite-costs.py
# writes it from a run), make the batches: in the program's order, up to
# MRV_BATCH_MILLISECONDS and MRV_SUITES_A_BATCH suites each, with their sum
# as COST. A suite runs alone when it takes MRV_ALONE_MILLISECONDS or more,
# is serial, uses the link's port, is long or needs a process of its own
# (mrv_alone_test_suites); a suite the list does not know counts a second.
set(MRV_SUITE_COSTS_FILE "${CMAKE_CURRENT_LIST_DIR}/suite-costs.txt")
set(MRV_SUITES_A_BATCH 16)
set(MRV_BATCH_MILLISECONDS 12000)
set(MRV_ALONE_MILLISECONDS 3000)
set(MRV_UNKNOWN_SUITE_MILLISECONDS 1000)

# Adds the test <test> that runs <suites> of <program>, with the program's
# timeout and environment.
function(mrv_add_suites_test test program suites timeout environment)
  list(JOIN suites ".*:" filter)
  add_test("${test}" "${program}" "--gtest_filter=${filter}.*")
  set_tests_properties("${test}" PROPERTIES TIMEOUT "${timeout}" ENVIRONMENT "${environment}")
endfunction()

# Adds the batch of <suites> of <program> (see above), of <cost> ms.
function(mrv_add_batch name program suites cost timeout environment)
  list(LENGTH suites count)
  if(count EQUAL 0)
    return()
  endif()
  list(GET suites 0 first)
  list(GET suites -1 last)
  if(count EQUAL 1)
    set(test "${name}/${first}")
  else()
    set(test "${name}/${first}..${last}")
  endif()
  mrv_add_suites_test("${test}" "${program}" "${suites}" "${timeout}" "${environment}")
  math(EXPR seconds "${cost} / 1000")
  set_tests_properties("${test}" PROPERTIES COST "${seconds}")
endfunction()

# A serial suite (a display scenario, mostly waiting on the screen) runs
# beside at most one other test: it takes all processor slots of the test
# command's run but one (MRV_TEST_JOBS, which the test command sets) and one
# such suite runs at a time. Without MRV_TEST_JOBS it runs alone.
function(mrv_serial_properties test)
  set(jobs "$ENV{MRV_TEST_JOBS}")
  if(jobs MATCHES "^[0-9]+$" AND jobs GREATER 1)
    math(EXPR slots "${jobs} - 1")
    set_tests_properties("${test}" PROPERTIES PROCESSORS ${slots} RESOURCE_LOCK mrv_serial_suite)
  else()
    set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

function(mrv_list_test_suites name program timeout environment)
  # A run of other tests only (the fuzz targets') asks no program.
  if("$ENV{MRV_TEST_SUITES_UNLISTED}")
    return()
  endif()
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
  set(batching "$ENV{MRV_TEST_BATCHES}")
  set(known "")
  set(costs "")
  if(batching)
    # "<program>/<suite> <milliseconds>" lines; those of this program.
    file(STRINGS "${MRV_SUITE_COSTS_FILE}" rows REGEX "^${name}/[^ ]+ [0-9]+$")
    foreach(row IN LISTS rows)
      string(REGEX REPLACE "^${name}/([^ ]+) ([0-9]+)$" "\\1;\\2" row "${row}")
      list(GET row 0 suite)
      list(GET row 1 cost)
      list(APPEND known "${suite}")
      list(APPEND costs "${cost}")
    endforeach()
  endif()
  set(batch "")
  set(batch_cost 0)
  foreach(line IN LISTS lines)
    # Suites start in the first column ("Suite." or "Prefix/Suite/0.  # ...").
    if(NOT line MATCHES "^([^ #][^ ]*)\\.")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    list(FIND MRV_SERIAL_SUITES_${name} "${suite}" serial)
    list(FIND MRV_LINK_PORT_SUITES_${name} "${suite}" port)
    list(FIND MRV_LONG_SUITES_${name} "${suite}" long)
    list(FIND MRV_ALONE_SUITES_${name} "${suite}" own)
    list(FIND known "${suite}" listed)
    set(cost ${MRV_UNKNOWN_SUITE_MILLISECONDS})
    if(NOT listed EQUAL -1)
      list(GET costs ${listed} cost)
    endif()
    if(batching AND serial EQUAL -1 AND port EQUAL -1 AND long EQUAL -1 AND own EQUAL -1
       AND cost LESS MRV_ALONE_MILLISECONDS)
      list(LENGTH batch count)
      math(EXPR sum "${batch_cost} + ${cost}")
      if(count EQUAL MRV_SUITES_A_BATCH OR sum GREATER MRV_BATCH_MILLISECONDS)
        mrv_add_batch("${name}" "${program}" "${batch}" "${batch_cost}" "${timeout}"
                      "${environment}")
        set(batch "")
        set(sum ${cost})
      endif()
      list(APPEND batch "${suite}")
      set(batch_cost ${sum})
      continue()
    endif()
    mrv_add_suites_test("${name}/${suite}" "${program}" "${suite}" "${timeout}" "${environment}")
    if(NOT serial EQUAL -1)
      mrv_serial_properties("${name}/${suite}")
    endif()
    if(NOT port EQUAL -1)
      set_tests_properties("${name}/${suite}" PROPERTIES RESOURCE_LOCK link_port_9966)
    endif()
    if(NOT long EQUAL -1 OR NOT serial EQUAL -1)
      set_tests_properties("${name}/${suite}" PROPERTIES COST 1000)
    elseif(batching)
      math(EXPR seconds "${cost} / 1000")
      set_tests_properties("${name}/${suite}" PROPERTIES COST "${seconds}")
    endif()
  endforeach()
  mrv_add_batch("${name}" "${program}" "${batch}" "${batch_cost}" "${timeout}" "${environment}")
endfunction()
