# Helpers that keep each subsystem's CMakeLists short.

# talvor_library(name DEPS ...): a static library of every .cpp in the current
# folder (sub-folders listed with SUBDIRS), or an interface library while the
# folder has none yet. Headers are included as "<folder>/<file>.h" from src/.
function(talvor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS;INCLUDE_ROOT" ${ARGN})
  set(_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d IN LISTS ARG_SUBDIRS)
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT ${PROJECT_SOURCE_DIR}/src)
  endif()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# talvor_gtest(name SOURCES ... LIBS ...): one GoogleTest executable whose
# cases each become a ctest test (listed when ctest runs, not at build time).
function(talvor_gtest name)
  cmake_parse_arguments(ARG "MODEL_RUNTIME" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(TALVOR_FUZZ OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # MODEL_RUNTIME: the program runs the model runtime and ends without static
  # destructors (tests/support/process/end_process.h).
  if(ARG_MODEL_RUNTIME)
    set(_main talvor_test_model_runtime_main)
  else()
    set(_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} talvor_test_support talvor_test_process GTest::gmock
                        ${_main})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${ARG_PROPERTIES})
endfunction()

# talvor_tests_here(name LIBS ...): every *_test.cpp of the current folder in
# one GoogleTest executable.
function(talvor_tests_here name)
  cmake_parse_arguments(ARG "MODEL_RUNTIME" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(ARG_MODEL_RUNTIME)
    set(_runtime MODEL_RUNTIME)
  else()
    set(_runtime)
  endif()
  talvor_gtest(${name} ${_runtime} SOURCES ${_srcs} LIBS ${ARG_LIBS} PROPERTIES ${ARG_PROPERTIES})
  talvor_fuzzers_here(LIBS ${ARG_LIBS})
endfunction()

# Every *_fuzz.cpp of the current folder becomes a libFuzzer target in the fuzz
# build (clang, -DTALVOR_FUZZ=ON), run under ctest for a fixed number of inputs.
# A folder <name>_corpus beside it seeds the fuzzer.
set(TALVOR_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz target runs under ctest")
function(talvor_fuzzers_here)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TALVOR_FUZZ)
    return()
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(src IN LISTS _srcs)
    get_filename_component(_name ${src} NAME_WE)
    add_executable(${_name} ${src})
    target_link_libraries(${_name} PRIVATE ${ARG_LIBS})
    target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
    set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/${_name}_corpus)
    set(_work ${CMAKE_CURRENT_BINARY_DIR}/${_name}_work)
    file(MAKE_DIRECTORY ${_work})
    set(_args -runs=${TALVOR_FUZZ_RUNS} -max_len=4096 -rss_limit_mb=2048)
    if(EXISTS ${_corpus})
      add_test(NAME fuzz.${_name} COMMAND ${_name} ${_args} ${_work} ${_corpus})
    else()
      add_test(NAME fuzz.${_name} COMMAND ${_name} ${_args} ${_work})
    endif()
  endforeach()
endfunction()

# talvor_bench(name SOURCES ... LIBS ...): a Google Benchmark program, built
# with everything else and run by hand.
function(talvor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
