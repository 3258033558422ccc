# Project helpers: one folder, one shared library, one call.

add_library(mrv_warnings INTERFACE)
target_compile_options(mrv_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)

add_library(mrv_sanitize INTERFACE)
if(MRV_SANITIZE)
  target_compile_options(mrv_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(mrv_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# mrv_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A shared library named after the deliverable; includes are rooted at the
# repository so that code writes "base/GString.h".
function(mrv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} mrv_sanitize
                        PRIVATE ${ARG_PRIVATE_DEPS} mrv_warnings)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET default
    LINK_FLAGS "-Wl,--no-undefined")
endfunction()

# mrv_plugin(<target> SUFFIX .mxm|.abe|.mxi SOURCES ... DEPS ...)
# Plug-ins keep their Windows extensions so the loader finds them by mask.
function(mrv_plugin name)
  cmake_parse_arguments(ARG "" "SUFFIX" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mrv_warnings mrv_sanitize)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ${ARG_SUFFIX}
    LINK_FLAGS "-Wl,--no-undefined")
endfunction()

# mrv_test(<target> SOURCES ... DEPS ...)
# One GoogleTest program per library folder; CTest lists its cases. Like
# every program it attaches its libraries' entry points at start-up.
function(mrv_test name)
  if(NOT MRV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/program/AttachModules.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} MRV_PLATFORM GTest::gtest GTest::gtest_main
                        mrv_warnings mrv_sanitize)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "MRV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()

# mrv_benchmark(<target> SOURCES ... DEPS ...)
function(mrv_benchmark name)
  if(NOT MRV_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/program/AttachModules.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} MRV_PLATFORM benchmark::benchmark mrv_warnings
                        mrv_sanitize)
endfunction()

# mrv_resources(<target> <script.rc>...)
# Compiles resource scripts into a source of the target that registers its
# resources and string table with the platform layer under its module.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MRV_RC_TOOL ${PROJECT_SOURCE_DIR}/platform/tools/mrvrc.py)
function(mrv_resources target)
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
#                    [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [OPTIONAL_DEPS ...])
# A library made of the .cpp files of the calling folder, with its tests in
# tests/ and benchmarks in benchmarks/. OPTIONAL_DEPS are linked when those
# targets exist.
function(mrv_folder_library name)
  cmake_parse_arguments(ARG "" "TESTS;BENCHMARKS" "PUBLIC_DEPS;PRIVATE_DEPS;OPTIONAL_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(optional "")
  foreach(dep ${ARG_OPTIONAL_DEPS})
    if(TARGET ${dep})
      list(APPEND optional ${dep})
    endif()
  endforeach()
  mrv_library(${name} SOURCES ${sources} PUBLIC_DEPS ${ARG_PUBLIC_DEPS} ${optional}
              PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND ARG_TESTS)
    mrv_test(${ARG_TESTS} SOURCES ${tests} DEPS ${name})
  endif()
  file(GLOB benchmarks CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp)
  if(benchmarks AND ARG_BENCHMARKS)
    mrv_benchmark(${ARG_BENCHMARKS} SOURCES ${benchmarks} DEPS ${name})
  endif()
endfunction()
