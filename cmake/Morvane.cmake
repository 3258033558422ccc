# Project helpers: one folder, one shared library, one call.

add_library(mrv_warnings INTERFACE)
target_compile_options(mrv_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  # The window classes overload virtual handlers by design, as their
  # framework does.
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-Wno-overloaded-virtual>)

# mrv_sanitize instruments what it is linked to; mrv_sanitize_runtime only
# links the sanitizers' runtime, for code that calls instrumented libraries
# without being instrumented itself (the benchmarks, which measure speed).
add_library(mrv_sanitize INTERFACE)
add_library(mrv_sanitize_runtime INTERFACE)
target_link_libraries(mrv_sanitize INTERFACE mrv_sanitize_runtime)
# The undefined-behaviour checks leave out those whose faults the address
# checker finds at the bad access itself (null and out-of-object pointers)
# and misaligned loads, which this processor performs; they took a third
# of the sanitized build's compiling. Downcasts to the wrong class,
# overflows, shifts, bounds, enumerations, conversions and missing returns
# are still checked.
set(MRV_UBSAN_LEFT_OUT null,object-size,pointer-overflow,alignment)
if(MRV_SANITIZE)
  target_compile_options(mrv_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize=${MRV_UBSAN_LEFT_OUT}
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(mrv_sanitize_runtime INTERFACE -fsanitize=address,undefined)
endif()
if(MRV_SANITIZE_THREAD)
  target_compile_options(mrv_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mrv_sanitize_runtime INTERFACE -fsanitize=thread)
endif()
if(MRV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT MRV_SANITIZE)
    message(FATAL_ERROR "MRV_FUZZ needs clang and MRV_SANITIZE")
  endif()
  add_custom_target(mrv_fuzzers) # every fuzz target
endif()

# Shared objects must name every symbol they use, except where clang's
# sanitizer runtimes live only in the program and are left to the loader.
set(MRV_NO_UNDEFINED "-Wl,--no-undefined")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (MRV_SANITIZE OR MRV_SANITIZE_THREAD OR MRV_FUZZ))
  set(MRV_NO_UNDEFINED "")
endif()

# LLVM's linker, when present, links in a sixth of the time the default one
# takes.
find_program(MRV_LLD ld.lld)
if(MRV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers: the standard library for every library, the
# platform's base types and kernel calls for those above it, GoogleTest and
# the test helpers most test sources read (with the standard headers they
# take: some two seconds of parsing a batch) besides for the test programs.
# Given with angle brackets so that no absolute path enters what ccache
# hashes.
option(MRV_PCH "Precompile common headers" ON)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(MRV_PCH OFF)
endif()
set(MRV_PCH_STD_HEADERS <algorithm> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <string> <vector>)
set(MRV_PCH_HEADERS ${MRV_PCH_STD_HEADERS} <platform/windef.h> <platform/kernel.h>)
set(MRV_TEST_PCH_HEADERS ${MRV_PCH_HEADERS} <atomic> <chrono> <cmath> <condition_variable>
    <filesystem> <fstream> <optional> <random> <set> <sstream> <system_error> <thread>
    <gtest/gtest.h> <platform/program/TestSupport.h>)

if(MRV_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The compiler cache sees the header through the preprocessor's output.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
elseif(MRV_PCH)
  # clang's precompiled header records no time and is not checked against
  # its headers' times, which a fresh clone (or a compiler cache filled
  # from another folder) would not match; ninja rebuilds it when they change.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>"
                      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-validate-pch>")
endif()

function(mrv_precompile name)
  if(MRV_PCH)
    target_precompile_headers(${name} PRIVATE ${ARGN})
  endif()
endfunction()

# mrv_batch(<target>)
# In sanitized builds, compiles the target's sources in batches of eight, a
# translation unit a batch, unless the target is in MRV_UNITY_PENDING.
function(mrv_batch name)
  if(MRV_UNITY AND (MRV_SANITIZE OR MRV_SANITIZE_THREAD) AND NOT name IN_LIST MRV_UNITY_PENDING)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# mrv_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A shared library named after the deliverable; includes are rooted at the
# repository so that code writes "base/GString.h".
function(mrv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} mrv_sanitize_runtime
                        PRIVATE ${ARG_PRIVATE_DEPS} mrv_warnings mrv_sanitize)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET default
    LINK_FLAGS "${MRV_NO_UNDEFINED}")
  mrv_batch(${name})
  if(name STREQUAL "MRV_PLATFORM")
    # Its sources put the system's headers beside its own.
    mrv_precompile(${name} ${MRV_PCH_STD_HEADERS})
  else()
    mrv_precompile(${name} ${MRV_PCH_HEADERS})
  endif()
  if(MRV_FUZZ)
    # Coverage for libFuzzer; the fuzz targets link its driver.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# mrv_test_output(<target>...)
# Puts test programs, test plug-ins and test libraries in the test folder.
function(mrv_test_output)
  set_target_properties(${ARGN} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${MRV_TEST_OUTPUT_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${MRV_TEST_OUTPUT_DIR})
endfunction()

# mrv_program_support(<target>)
# The sources every test program, the programs tests run and every fuzz
# target link last (module attaching, leak suppressions, the private
# registry), compiled once for all of them: the registry's <filesystem>
# instrumented took two seconds a program.
function(mrv_program_support name)
  if(NOT TARGET mrv_program_support)
    add_library(mrv_program_support OBJECT
                ${PROJECT_SOURCE_DIR}/platform/program/AttachModules.cpp
                ${PROJECT_SOURCE_DIR}/platform/program/LeakSuppressions.cpp
                ${PROJECT_SOURCE_DIR}/platform/program/PrivateRegistry.cpp)
    target_include_directories(mrv_program_support PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(mrv_program_support PRIVATE MRV_PLATFORM mrv_warnings mrv_sanitize)
  endif()
  target_link_libraries(${name} PRIVATE mrv_program_support)
endfunction()

# mrv_program_precompiled(<target>)
# The programs tests start and the fuzz targets share one precompiled header
# of the build's own flags.
function(mrv_program_precompiled name)
  mrv_shared_precompiled(${name} mrv_program_precompiled_header
                         LINK MRV_PLATFORM mrv_warnings mrv_sanitize HEADERS ${MRV_PCH_HEADERS})
endfunction()

# mrv_test_program(<target> SOURCES ... DEPS ... [FOR <test program> AS <macro>])
# A program that tests run (a display-test program, a tool), in the test
# folder. Like every program it attaches its libraries' entry points at
# start-up, and the leak checker passes over Mesa's process-lived
# allocations. With FOR, that test program is built after it (see
# mrv_link_test_programs), and with AS it finds it through the definition
# <macro>, its path.
function(mrv_test_program name)
  cmake_parse_arguments(ARG "" "FOR;AS" "SOURCES;DEPS" ${ARGN})
  # Every test program keeps its registry in a folder of its own, never the
  # user's.
  add_executable(${name} ${ARG_SOURCES})
  mrv_program_support(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} MRV_PLATFORM mrv_warnings mrv_sanitize)
  mrv_test_output(${name})
  mrv_program_precompiled(${name})
  if(ARG_FOR)
    set_property(GLOBAL APPEND PROPERTY MRV_TEST_PROGRAMS "${ARG_FOR}:${name}")
  endif()
  if(ARG_FOR AND ARG_AS)
    target_compile_definitions(${ARG_FOR} PRIVATE ${ARG_AS}="$<TARGET_FILE:${name}>")
  endif()
endfunction()

# mrv_test_starts(<test program> <program>...)
# The test program starts these programs, each found through a definition
# that holds its path: it is built after them as after those made FOR it.
function(mrv_test_starts runner)
  foreach(program ${ARGN})
    set_property(GLOBAL APPEND PROPERTY MRV_TEST_PROGRAMS "${runner}:${program}")
  endforeach()
endfunction()

# mrv_link_test_programs()
# Called once every target is made: each test program is built after the
# programs made FOR it. With MRV_TEST_SUITES, only after those that one of
# its kept sources, or a header such a source includes, names by the
# definition that holds their path: a run of chosen suites builds no program
# that they do not start.
function(mrv_link_test_programs)
  get_property(pairs GLOBAL PROPERTY MRV_TEST_PROGRAMS)
  foreach(pair ${pairs})
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 runner)
    list(GET pair 1 program)
    if(NOT TARGET ${runner})
      continue()
    endif()
    if(MRV_TEST_SUITES)
      get_target_property(definitions ${runner} COMPILE_DEFINITIONS)
      get_target_property(sources ${runner} SOURCES)
      get_target_property(folder ${runner} SOURCE_DIR)
      set(named FALSE)
      foreach(definition ${definitions})
        string(FIND "${definition}" "$<TARGET_FILE:${program}>" at)
        if(at LESS 0 OR NOT definition MATCHES "^([A-Za-z0-9_]+)=")
          continue()
        endif()
        set(macro "${CMAKE_MATCH_1}")
        foreach(source ${sources})
          get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
          if(NOT path MATCHES "\\.(cpp|h)$" OR NOT EXISTS "${path}")
            continue()
          endif()
          # The source and the headers it includes by quotes, found beside
          # it or from the repository's root.
          get_filename_component(beside "${path}" DIRECTORY)
          set(files "${path}")
          file(STRINGS "${path}" includes REGEX "^#include \"")
          foreach(include ${includes})
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${include}")
            foreach(base "${beside}" "${PROJECT_SOURCE_DIR}")
              if(EXISTS "${base}/${header}")
                list(APPEND files "${base}/${header}")
                break()
              endif()
            endforeach()
          endforeach()
          foreach(file ${files})
            file(STRINGS "${file}" uses REGEX "${macro}")
            if(uses)
              set(named TRUE)
              break()
            endif()
          endforeach()
          if(named)
            break()
          endif()
        endforeach()
        if(named)
          break()
        endif()
      endforeach()
      if(NOT named)
        continue()
      endif()
    endif()
    add_dependencies(${runner} ${program})
  endforeach()
endfunction()

# mrv_plugin(<target> SUFFIX .mxm|.abe|.mxi SOURCES ... DEPS ... [TEST]
#            [LINKABLE | OBJECTS] [LIBRARY_VERSION <version>])
# Plug-ins keep their Windows extensions so the loader finds them by mask.
# Each exports the version of the libraries it is built against
# (platform/program/PluginVersion.cpp); LIBRARY_VERSION builds one against
# another (tests of the loader). TEST plug-ins land in the test folder.
# A LINKABLE plug-in is also a shared library that other plug-ins (and
# tests) link by its target name: it lands in the program folder with the
# same suffix, its users find it through their RPATH ($ORIGIN), and it is
# still loaded by mask; LoadLibrary runs its deferred initialisers before
# those of a plug-in that brought it in.
# mrv_host_plugin(<target> HOST <host> [HOST_ONLY] SOURCES ... DEPS ...): a
# host plug-in of the link, a module named after its deliverable that the
# host driver of hostsdk/<host>/ loads by its path. It links the stand-in
# host HostSdk_<host> (hostsdk/README.md) and, unless HOST_ONLY, the shared
# link client; nothing but its entry points leaves it.
function(mrv_host_plugin name)
  cmake_parse_arguments(ARG "HOST_ONLY" "HOST" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_HOST OR NOT TARGET HostSdk_${ARG_HOST})
    message(FATAL_ERROR "mrv_host_plugin(${name}): no stand-in host HostSdk_${ARG_HOST}")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT ARG_HOST_ONLY)
    target_link_libraries(${name} PRIVATE HostLinkClient)
  endif()
  target_link_libraries(${name} PRIVATE HostSdk_${ARG_HOST} ${ARG_DEPS} mrv_warnings mrv_sanitize)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_FLAGS "${MRV_NO_UNDEFINED}")
  mrv_test_output(${name})
  mrv_batch(${name})
endfunction()

# An OBJECTS plug-in is made of the object library <target>_objects,
# compiled once: its tests, tools, benchmarks and fuzz targets link those
# objects (and with them DEPS) instead of the plug-in; its options and
# resources go to that library (mrv_plugin_code names it).
# Plug-ins of the program folder are recorded for the contract test
# (mrv_plugin_contract).
function(mrv_plugin name)
  cmake_parse_arguments(ARG "TEST;LINKABLE;OBJECTS" "SUFFIX;LIBRARY_VERSION" "SOURCES;DEPS"
                        ${ARGN})
  if(NOT ARG_LIBRARY_VERSION)
    set(ARG_LIBRARY_VERSION ${MRV_LIBRARY_VERSION})
  endif()
  set(code ${name})
  if(ARG_LINKABLE)
    add_library(${name} SHARED ${ARG_SOURCES}
                ${PROJECT_SOURCE_DIR}/platform/program/PluginVersion.cpp)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  elseif(ARG_OBJECTS)
    set(code ${name}_objects)
    add_library(${code} OBJECT ${ARG_SOURCES})
    target_include_directories(${code} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${code} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${code} PUBLIC ${ARG_DEPS} mrv_sanitize_runtime
                          PRIVATE mrv_warnings mrv_sanitize)
    add_library(${name} MODULE $<TARGET_OBJECTS:${code}>
                ${PROJECT_SOURCE_DIR}/platform/program/PluginVersion.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} MODULE ${ARG_SOURCES}
                ${PROJECT_SOURCE_DIR}/platform/program/PluginVersion.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  set_target_properties(${name} PROPERTIES MRV_PLUGIN_CODE ${code} MRV_PLUGIN_DEPS "${ARG_DEPS}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mrv_warnings mrv_sanitize)
  foreach(target ${name} ${code})
    # gcc makes the inline constants of our headers unique symbols, which
    # would keep a plug-in loaded after FreeLibrary.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    mrv_batch(${target})
    if(MRV_FUZZ)
      # Coverage for libFuzzer, as in the libraries: fuzz targets load it.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
  mrv_plugin_precompiled(${code})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ${ARG_SUFFIX}
    LINK_FLAGS "${MRV_NO_UNDEFINED}")
  target_compile_definitions(${name} PRIVATE
                             MRV_PLUGIN_LIBRARY_VERSION="${ARG_LIBRARY_VERSION}")
  if(ARG_TEST)
    mrv_test_output(${name})
  else()
    set_property(GLOBAL APPEND PROPERTY MRV_PROGRAM_PLUGINS ${name})
  endif()
  # Static initialisers run inside LoadLibrary, where a throwing one fails
  # the load instead of the program (see platform/tools/mrvdeferinit.py).
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/platform/tools/mrvdeferinit.py
            $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()

# mrv_plugin_precompiled(<target>)
# With clang, the code of every plug-in reads one precompiled header of the
# libraries' headers (MRV_PCH_HEADERS), made once with the plug-ins' flags:
# parsing them was a tenth of a plug-in's compiling.
function(mrv_plugin_precompiled name)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(options "")
  if(MRV_FUZZ)
    set(options -fsanitize=fuzzer-no-link)
  endif()
  mrv_shared_precompiled(${name} mrv_plugin_precompiled_header PIC OPTIONS ${options}
                         LINK MRV_PLATFORM mrv_warnings mrv_sanitize HEADERS ${MRV_PCH_HEADERS})
endfunction()

# mrv_plugin_code(<variable> <plug-in>)
# What a program links to hold a plug-in's code: the plug-in's objects (an
# OBJECTS plug-in), the plug-in itself (a LINKABLE one, with its DEPS), or
# nothing (a plug-in that is only loaded).
function(mrv_plugin_code var plugin)
  get_target_property(code ${plugin} MRV_PLUGIN_CODE)
  get_target_property(type ${plugin} TYPE)
  if(NOT code STREQUAL plugin)
    set(${var} ${code} PARENT_SCOPE)
  elseif(type STREQUAL "SHARED_LIBRARY")
    # What the plug-in holds whole is reached through it, never twice.
    get_target_property(deps ${plugin} MRV_PLUGIN_DEPS)
    list(FILTER deps EXCLUDE REGEX "^\\$<LINK_LIBRARY:")
    set(${var} ${plugin} ${deps} PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# mrv_plugin_tests(<plug-in> [TARGET <test target>] [FOLDER <folder>]
#                  [SOURCES ...] [DEPS ...] [SCENE] [LOADS <plug-in>...])
# The test program of a plug-in (<plug-in in lower case>_tests unless
# TARGET names it): the .cpp files of FOLDER (tests/ by default) and
# SOURCES, linked with the plug-in's code (mrv_plugin_code) and DEPS. A
# plug-in that is only loaded, and the LOADS, are built before it, for the
# tests to load from the program folder. SCENE links the command tests'
# application scene (app/commands/tests/CommandTestScene.h). Nothing is
# made when no source is found.
function(mrv_plugin_tests plugin)
  if(NOT MRV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SCENE" "TARGET;FOLDER" "SOURCES;DEPS;LOADS" ${ARGN})
  if(NOT ARG_TARGET)
    string(TOLOWER "${plugin}_tests" ARG_TARGET)
  endif()
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER tests)
  endif()
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  if(NOT found AND NOT ARG_SOURCES)
    return()
  endif()
  mrv_plugin_code(code ${plugin})
  if(ARG_SCENE)
    list(APPEND ARG_DEPS mrv_command_test_scene)
  endif()
  mrv_test(${ARG_TARGET} SOURCES ${found} ${ARG_SOURCES} DEPS ${code} ${ARG_DEPS})
  if(NOT code)
    list(APPEND ARG_LOADS ${plugin})
  endif()
  if(ARG_LOADS)
    add_dependencies(${ARG_TARGET} ${ARG_LOADS})
  endif()
endfunction()

# mrv_plugin_fuzzer(<plug-in> <target> SOURCES ... [DEPS ...] [DEFINES ...]
#                   [RECORDS <plug-in>...])
# The fuzz target of a plug-in that reads records or files, declared beside
# it: the sources (from fuzz/ when given by name alone) with the plug-in's
# code (mrv_plugin_code) and DEPS, or, for a plug-in that is only loaded,
# with the plug-in loaded (PLUGINS of mrv_fuzzer). RECORDS names the
# plug-ins whose class records the target reads (the contract test reads
# it from the source, see mrv_plugin_contract).
function(mrv_plugin_fuzzer plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES;RECORDS" ${ARGN})
  if(NOT MRV_FUZZ)
    return()
  endif()
  set(sources "")
  foreach(source ${ARG_SOURCES})
    if(NOT IS_ABSOLUTE "${source}" AND NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
      set(source ${PROJECT_SOURCE_DIR}/fuzz/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  mrv_plugin_code(code ${plugin})
  set(loads "")
  if(NOT code)
    set(loads PLUGINS ${plugin})
  endif()
  mrv_fuzzer(${name} SOURCES ${sources} DEPS ${code} ${ARG_DEPS} ${loads} DEFINES ${ARG_DEFINES})
endfunction()

# mrv_plugin_record_fuzzer(<plug-in> <target> <module handle> <module header>)
# The fuzz target of a plug-in's class records (fuzz/PluginRecordFuzzer.cpp):
# an object read whose class is the plug-in's (its meta-class names the
# module handle, declared in the header) must write a record that reads
# back and then stays the same. mrv_fuzz_seeds seeds it with the record of
# a new object of each of the plug-in's classes, the plug-in loaded
# (MRV_PLUGIN_RECORD_SEEDS).
function(mrv_plugin_record_fuzzer plugin name module header)
  if(NOT MRV_FUZZ)
    return()
  endif()
  mrv_plugin_fuzzer(${plugin} ${name} SOURCES PluginRecordFuzzer.cpp
                    DEFINES MRV_FUZZ_MODULE=${module} MRV_FUZZ_MODULE_HEADER="${header}")
  set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_RECORD_SEEDS "${name}=${plugin}")
endfunction()

# mrv_plugins_record_fuzzer(<target> <plug-in>...)
# One record target (fuzz/PluginRecordFuzzer.cpp) over plug-ins that it
# loads from the program folder: an object read whose class is one of
# theirs must write a record that reads back and then stays the same.
# mrv_fuzz_seeds seeds it with the records of new objects of their classes.
function(mrv_plugins_record_fuzzer name)
  if(NOT MRV_FUZZ)
    return()
  endif()
  mrv_fuzzer(${name} SOURCES ${PROJECT_SOURCE_DIR}/fuzz/PluginRecordFuzzer.cpp DEPS MRV_BASE
             PLUGINS ${ARGN})
  foreach(plugin ${ARGN})
    set_property(GLOBAL APPEND PROPERTY MRV_PLUGIN_RECORD_SEEDS "${name}=${plugin}")
  endforeach()
endfunction()

# mrv_plugins_import_fuzzer(<target> <plug-in>...)
# The fuzz target of the importers of plug-ins that it loads from the
# program folder, through their import entry (fuzz/ImportFuzzer.cpp): bytes
# written as a file of the importer the first byte chooses, imported with
# every dialog answered; each object the import put into the scene must
# write a record that reads back and then stays the same.
function(mrv_plugins_import_fuzzer name)
  if(NOT MRV_FUZZ)
    return()
  endif()
  mrv_fuzzer(${name} SOURCES ${PROJECT_SOURCE_DIR}/fuzz/ImportFuzzer.cpp
             DEPS MRV_UI MRV_3D MRV_GV MRV_ANIM MRV_BASE PLUGINS ${ARGN})
endfunction()

# mrv_plugin_contract(<test target>)
# Called once every target is made: the contract test is built after every
# plug-in of the program folder and knows their targets and file names
# (MRV_PROGRAM_PLUGIN_TARGETS, "target=file" pairs separated by commas). It
# reads which plug-ins' class records a fuzz target reads from the
# declarations of the fuzz targets in the source (MRV_SOURCE_ROOT), so the
# rule holds in every build, not only the one that makes the targets.
function(mrv_plugin_contract test)
  if(NOT TARGET ${test})
    return()
  endif()
  get_property(plugins GLOBAL PROPERTY MRV_PROGRAM_PLUGINS)
  set(pairs "")
  foreach(plugin ${plugins})
    get_target_property(folder ${plugin} LIBRARY_OUTPUT_DIRECTORY)
    get_target_property(suffix ${plugin} SUFFIX)
    get_target_property(file ${plugin} OUTPUT_NAME)
    if(NOT file)
      set(file ${plugin})
    endif()
    if(folder STREQUAL MRV_OUTPUT_DIR AND suffix MATCHES "^\\.(mxm|mxi|abe)$")
      add_dependencies(${test} ${plugin})
      list(APPEND pairs ${plugin}=${file}${suffix})
    endif()
  endforeach()
  list(JOIN pairs "," pairs)
  target_compile_definitions(${test} PRIVATE MRV_PROGRAM_PLUGIN_TARGETS="${pairs}"
                                             MRV_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
endfunction()

# mrv_select_test_sources(<list variable>)
# With MRV_TEST_SUITES set, keeps of the sources those that define a test of
# a matching suite and those that define no test (support code). A program
# none of whose sources holds a matching suite keeps them all (the run that
# sets the suites does not build it).
function(mrv_select_test_sources var)
  if(NOT MRV_TEST_SUITES)
    return()
  endif()
  set(kept "")
  set(any FALSE)
  foreach(source ${${var}})
    get_filename_component(path "${source}" ABSOLUTE)
    set(suites "")
    if(path MATCHES "\\.cpp$" AND EXISTS "${path}")
      file(STRINGS "${path}" lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      foreach(line ${lines})
        string(REGEX REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+).*" "\\1" suite "${line}")
        list(APPEND suites ${suite})
      endforeach()
    endif()
    if(NOT suites)
      list(APPEND kept "${source}")
      continue()
    endif()
    foreach(suite ${suites})
      if(suite MATCHES "^(${MRV_TEST_SUITES})$")
        list(APPEND kept "${source}")
        set(any TRUE)
        break()
      endif()
    endforeach()
  endforeach()
  if(any)
    set(${var} "${kept}" PARENT_SCOPE)
  endif()
endfunction()

# mrv_test(<target> SOURCES ... DEPS ...)
# One GoogleTest program per library folder; CTest runs it once a suite. Like
# every program it attaches its libraries' entry points at start-up; the leak
# checker passes over Mesa's process-lived allocations.
# mrv_shared_precompiled(<target> <header target> [PIC] OPTIONS ... LINK ... HEADERS ...)
# The program target reads the one precompiled header of <header target>,
# made once of HEADERS with the compile OPTIONS and the flags of what it
# LINKs, instead of making its own; with PIC the target is a library.
function(mrv_shared_precompiled name header_target)
  if(NOT MRV_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "PIC" "" "OPTIONS;LINK;HEADERS" ${ARGN})
  if(NOT TARGET ${header_target})
    set(source ${PROJECT_BINARY_DIR}/${header_target}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// A shared precompiled header is made with this source.\n")
    endif()
    add_library(${header_target} OBJECT ${source})
    target_include_directories(${header_target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${header_target} PRIVATE ${ARG_LINK})
    if(ARG_PIC)
      set_target_properties(${header_target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
      # Made for executables: gcc refuses a header of other -fpie settings.
      set_target_properties(${header_target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      list(PREPEND ARG_OPTIONS -fPIE)
    endif()
    target_compile_options(${header_target} PRIVATE ${ARG_OPTIONS})
    target_precompile_headers(${header_target} PRIVATE ${ARG_HEADERS})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${header_target})
endfunction()

# mrv_test_precompiled(<target>)
# Every test program reads the one precompiled header of
# mrv_test_precompiled_header, made once with the test programs' own flags.
function(mrv_test_precompiled name)
  if(MRV_SANITIZE OR MRV_SANITIZE_THREAD)
    set(options -O0)
  else()
    set(options $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  endif()
  mrv_shared_precompiled(${name} mrv_test_precompiled_header OPTIONS ${options}
                         LINK MRV_PLATFORM GTest::gtest mrv_warnings mrv_sanitize
                         HEADERS ${MRV_TEST_PCH_HEADERS})
endfunction()

function(mrv_test name)
  if(NOT MRV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  mrv_select_test_sources(ARG_SOURCES)
  # Every test program keeps its registry in a folder of its own, never the
  # user's.
  add_executable(${name} ${ARG_SOURCES})
  mrv_program_support(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} MRV_PLATFORM GTest::gtest GTest::gtest_main
                        mrv_warnings mrv_sanitize)
  mrv_test_output(${name})
  # A program of chosen suites has other neighbours in each batch than the
  # full one: the names its sources keep to themselves must not clash there
  # either.
  mrv_batch(${name})
  mrv_test_precompiled(${name})
  # Test bodies are mostly GoogleTest's macros, whose optimisation costs
  # more than it saves; the code under test keeps the build's own level.
  # Instrumented, they compile in 60% of the time without any.
  if(MRV_SANITIZE OR MRV_SANITIZE_THREAD)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  endif()
  # Each suite's process has a window session of its own, which the
  # programs it starts join: broadcasts of suites run side by side never
  # meet. The programs share one file of plug-in verdicts, so each plug-in
  # is tried in a child process once a build, not once a start.
  mrv_add_test_suites(${name} ENVIRONMENT "MRV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                      "MRV_WINDOW_SESSION=private"
                      "MRV_PLUGIN_VERDICTS=${PROJECT_BINARY_DIR}/plugins.verdicts")
endfunction()

# mrv_optimised_test_sources(<source>...)
# Test sources whose own code does the heavy work (a brute-force reference
# run many times) keep the sanitized libraries' light optimisation instead of
# none: they then run in a fraction of the time and check the same. Called in
# the folder that makes their test program.
function(mrv_optimised_test_sources)
  if(MRV_SANITIZE OR MRV_SANITIZE_THREAD)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1)
  endif()
endfunction()

# mrv_fuzzer(<target> SOURCES ... DEPS ... [PLUGINS <plug-in target>...]
#            [DEFINES <definition>...] [RECORDS <plug-in>...])
# A libFuzzer target (a source defining LLVMFuzzerTestOneInput), built when
# MRV_FUZZ is on; DEFINES let targets share one source. Plug-ins are built with coverage as the libraries are; the
# target loads its PLUGINS from the program folder with
# fuzz::LoadPlugins(MRV_FUZZ_PLUGINS) (fuzz/FuzzSupport.h) before fuzzing.
# Its CTest test (label "fuzz") runs it over its corpus, the
# files in fuzz/corpus/<target>/ and the seeds mrv_fuzz_seeds writes for
# <target>, then on new inputs for MRV_FUZZ_SECONDS seconds (default 20);
# any finding fails the test. See fuzz/run-fuzzer.sh. RECORDS names the
# plug-ins whose class records it reads (read by the contract test from
# the source, mrv_plugin_contract).
function(mrv_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PLUGINS;DEFINES;RECORDS" ${ARGN})
  if(NOT MRV_FUZZ)
    return()
  endif()
  # Every test program keeps its registry in a folder of its own, never the
  # user's.
  add_executable(${name} ${ARG_SOURCES})
  mrv_program_support(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # A fuzz target's checks (base/Check.h) are what it finds faults with.
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES} MRV_CHECKS=1)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mrv_fuzz_support MRV_PLATFORM mrv_warnings
                        mrv_sanitize)
  set(plugins "")
  foreach(plugin ${ARG_PLUGINS})
    add_dependencies(${name} ${plugin})
    list(APPEND plugins $<TARGET_FILE:${plugin}>)
  endforeach()
  list(JOIN plugins "," plugins)
  target_compile_definitions(${name} PRIVATE "MRV_FUZZ_PLUGINS=\"${plugins}\"")
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  mrv_program_precompiled(${name})
  mrv_test_output(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(mrv_fuzzers ${name} mrv_fuzz_seeds)
  add_test(NAME fuzz.${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/fuzz/run-fuzzer.sh $<TARGET_FILE:${name}>
                   $<TARGET_FILE:mrv_fuzz_seeds> ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}
                   ${CMAKE_BINARY_DIR}/fuzz/${name})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# mrv_benchmark(<target> SOURCES ... DEPS ...)
function(mrv_benchmark name)
  if(NOT MRV_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/program/AttachModules.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # A benchmark checks that it did the same work as its anchor in every build.
  target_compile_definitions(${name} PRIVATE MRV_CHECKS=1)
  # Measured uninstrumented, calling the build's libraries as they are.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} MRV_PLATFORM benchmark::benchmark mrv_warnings
                        mrv_sanitize_runtime)
  if(MRV_SANITIZE OR MRV_SANITIZE_THREAD)
    # A sanitized build only compiles them; timings come from the plain one.
    # They share one precompiled header of their own flags: most of a
    # benchmark's compiling was its headers.
    target_compile_options(${name} PRIVATE -O0 -g0)
    mrv_shared_precompiled(${name} mrv_benchmark_precompiled_header OPTIONS -O0 -g0
                           LINK MRV_PLATFORM benchmark::benchmark mrv_warnings
                                mrv_sanitize_runtime
                           HEADERS ${MRV_PCH_HEADERS} <benchmark/benchmark.h>)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MRV_BENCHMARK_OUTPUT_DIR})
endfunction()

# mrv_resources(<target> <script.rc>...)
# Compiles resource scripts into a source of the target that registers its
# resources and string table with the platform layer under its module.
# Debian's Python with its headers (python3-dev), not another python3 that
# comes earlier on the PATH: the interpreter and the embedding library of one
# installation (the plant engine embeds it; its checks run that interpreter).
set(Python3_ROOT_DIR /usr)
set(Python3_FIND_STRATEGY LOCATION)
set(Python3_FIND_VIRTUALENV STANDARD)
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter Development.Embed)
set(MRV_RC_TOOL ${PROJECT_SOURCE_DIR}/platform/tools/mrvrc.py)
function(mrv_resources target)
  if(TARGET ${target})
    get_target_property(code ${target} MRV_PLUGIN_CODE)
    if(code)
      set(target ${code})
    endif()
  endif()
  set(scripts)
  foreach(script ${ARGN})
    get_filename_component(abs ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND scripts ${abs})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${MRV_RC_TOOL} -o ${out} -I ${PROJECT_SOURCE_DIR}
            --depfile ${out}.d ${scripts}
    DEPENDS ${scripts} ${MRV_RC_TOOL} ${PROJECT_SOURCE_DIR}/platform/userdefs.h
    DEPFILE ${out}.d
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# mrv_folder_library(<target> TESTS <test target> BENCHMARKS <benchmark target>
#                    [SUBFOLDERS ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A library made of the .cpp files of the calling folder, with its tests in
# tests/ and benchmarks in benchmarks/. Each of SUBFOLDERS adds its own
# .cpp files, tests/ and benchmarks/ to the same targets.
function(mrv_folder_library name)
  cmake_parse_arguments(ARG "" "TESTS;BENCHMARKS"
                        "SUBFOLDERS;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${ARG_SUBFOLDERS})
    list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(sources "")
  set(tests "")
  set(benchmarks "")
  foreach(folder ${folders})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
    list(APPEND tests ${found})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/benchmarks/*.cpp)
    list(APPEND benchmarks ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  mrv_library(${name} SOURCES ${sources} PUBLIC_DEPS ${ARG_PUBLIC_DEPS}
              PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  if(tests AND ARG_TESTS)
    mrv_test(${ARG_TESTS} SOURCES ${tests} DEPS ${name})
  endif()
  if(benchmarks AND ARG_BENCHMARKS)
    mrv_benchmark(${ARG_BENCHMARKS} SOURCES ${benchmarks} DEPS ${name})
  endif()
endfunction()
