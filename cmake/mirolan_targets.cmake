# Helpers that give every deliverable the same shape: output in the program
# folder, rpath $ORIGIN and the embedded version marker.

set(MIROLAN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_marker.cpp.in
               ${MIROLAN_GENERATED_DIR}/version_marker.cpp @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/product_version.h.in
               ${MIROLAN_GENERATED_DIR}/product_version.h @ONLY)

# Headers are included by their path from the source root ("libbedrock/md5.h");
# a target sees them because it links the library that holds them, never
# through a directory-wide include path.
add_library(mirolan_headers INTERFACE)
target_include_directories(mirolan_headers INTERFACE ${CMAKE_SOURCE_DIR} ${MIROLAN_GENERATED_DIR})

function(_mirolan_common target)
  target_sources(${target} PRIVATE ${MIROLAN_GENERATED_DIR}/version_marker.cpp)
  target_link_libraries(${target} PUBLIC mirolan_headers)
  # Every program and library of the program folder is part of "client".
  set_property(GLOBAL APPEND PROPERTY MIROLAN_DELIVERABLES ${target})
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# mirolan_compile_alone(<files...>): files of this folder that stay out of
# the unity batches (see CMAKE_UNITY_BUILD in the top CMakeLists.txt) because
# a name at file scope repeats one of a neighbour.
function(mirolan_compile_alone)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# mirolan_add_library(<name> <sources...>): a shared library named lib<name>.so,
# or <name>.so when the name already starts with "lib".
function(mirolan_add_library name)
  add_library(${name} SHARED ${ARGN})
  _mirolan_common(${name})
  if(name MATCHES "^lib")
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
endfunction()

function(mirolan_add_program name)
  add_executable(${name} ${ARGN})
  _mirolan_common(${name})
endfunction()

# _mirolan_add_test_run(<test> <shards> <work> <environment> <command...>):
# the test <test>, or with two shards or more the tests <test>/1 ..
# <test>/<shards>, each running its share of the cases (GoogleTest's
# sharding) in a working folder of its own, so that a long suite's waits
# overlap on several cores. The names made go to _tests in the caller.
# A binary whose every case skipped exits with MIROLAN_TEST_SKIPPED
# (tests/support/test_main.cpp), which ctest then reports as skipped.
set(MIROLAN_TEST_SKIPPED 77)
function(_mirolan_add_test_run test shards work env)
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${test} COMMAND ${ARGN} WORKING_DIRECTORY ${work})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" SKIP_RETURN_CODE ${MIROLAN_TEST_SKIPPED})
    set(_tests ${test} PARENT_SCOPE)
    return()
  endif()
  set(_made "")
  math(EXPR _last "${shards} - 1")
  foreach(_index RANGE ${_last})
    math(EXPR _number "${_index} + 1")
    file(MAKE_DIRECTORY ${work}/shard${_number})
    add_test(NAME ${test}/${_number} COMMAND ${ARGN} WORKING_DIRECTORY ${work}/shard${_number})
    set_tests_properties(${test}/${_number} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${_index}"
      SKIP_RETURN_CODE ${MIROLAN_TEST_SKIPPED})
    list(APPEND _made ${test}/${_number})
  endforeach()
  set(_tests ${_made} PARENT_SCOPE)
endfunction()

# A suite's own files compile unoptimised, about a quarter faster: the code
# under test and the support libraries, which the benchmarks share, keep the
# build type's level.
set(MIROLAN_TEST_OPT_FLAGS -O0 CACHE STRING "Optimisation flags of the test suites' own files")

# mirolan_add_test(<name> SOURCES ... LIBS ... [GUI] [WEB] [XVFB] [LABELS ...]
#                  [SHARDS <n>])
# GUI tests run on the offscreen platform; WEB tests need a real X display
# and run under xvfb-run; XVFB tests (the pointer's real position, say) run
# under xvfb-run too but are no web tests. SHARDS splits a long suite into n
# ctest tests (its sanitizer twin too); only for suites whose processes do
# not share files (a "mirolan.cfg" beside the binary, say). Test binaries
# stay out of the program folder.
function(mirolan_add_test name)
  cmake_parse_arguments(T "GUI;WEB;XVFB" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE mirolan_test_support ${T_LIBS})
  target_compile_options(${name} PRIVATE ${MIROLAN_TEST_OPT_FLAGS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${MIROLAN_BIN_DIR}")
  if(T_GUI OR T_WEB OR T_XVFB)
    target_compile_definitions(${name} PRIVATE MIROLAN_TEST_GUI=1)
  endif()
  if(MIROLAN_FUZZ OR MIROLAN_TSAN)
    # A sanitizer tree builds only the suites that run under it.
    if(MIROLAN_FUZZ AND name IN_LIST MIROLAN_ASAN_SUITES)
      add_dependencies(asan_suites ${name})
    elseif(MIROLAN_TSAN AND name IN_LIST MIROLAN_TSAN_SUITES)
      add_dependencies(tsan_suites ${name})
    else()
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    return()
  endif()
  set(_env "LANG=C.UTF-8")
  set(_launcher "")
  if(T_WEB OR T_XVFB)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    set(_launcher ${XVFB_RUN} -a)
  endif()
  if(T_WEB)
    list(APPEND _env "QTWEBENGINE_DISABLE_SANDBOX=1"
                     "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
    list(APPEND T_LABELS web)
  elseif(T_XVFB)
    list(APPEND _env "QT_QPA_PLATFORM=xcb")
  elseif(T_GUI)
    list(APPEND _env "QT_QPA_PLATFORM=offscreen")
  endif()
  _mirolan_add_test_run(${name} "${T_SHARDS}" ${CMAKE_CURRENT_BINARY_DIR} "${_env}"
                        ${_launcher} $<TARGET_FILE:${name}>)
  # How to run it, for its sanitizer twin (mirolan_add_asan_tests).
  set_target_properties(${name} PROPERTIES MIROLAN_TEST_ENV "${_env}" MIROLAN_TEST_LAUNCHER "${_launcher}"
                                           MIROLAN_TEST_SHARDS "${T_SHARDS}")
  if(T_LABELS)
    set_tests_properties(${_tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
  set_tests_properties(${_tests} PROPERTIES TIMEOUT 600)
  # A fresh build has no timings yet, and ctest starts tests in the order
  # they were defined: the web suites, among the longest, go first.
  if(T_WEB)
    set_tests_properties(${_tests} PROPERTIES COST 50)
  endif()
endfunction()

# mirolan_add_test_part(<suite> <test> <patterns>): the cases of an unsharded
# suite that the GoogleTest patterns name (':'-separated, none negative) run
# as the ctest test <test>, the suite's test runs the others. For cases
# that need what a machine may lack (an address besides loopback): where
# they all skip, <test> is reported as skipped, not hidden in a pass.
function(mirolan_add_test_part suite test patterns)
  if(NOT TEST ${suite})
    return()  # a sanitizer tree, which runs the suites elsewhere
  endif()
  get_target_property(_shards ${suite} MIROLAN_TEST_SHARDS)
  if(_shards)
    message(FATAL_ERROR "mirolan_add_test_part: ${suite} is sharded")
  endif()
  get_target_property(_env ${suite} MIROLAN_TEST_ENV)
  get_target_property(_launcher ${suite} MIROLAN_TEST_LAUNCHER)
  get_test_property(${suite} LABELS _labels)
  set_property(TEST ${suite} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${patterns}")
  _mirolan_add_test_run(${test} "" ${CMAKE_CURRENT_BINARY_DIR} "${_env};GTEST_FILTER=${patterns}"
                        ${_launcher} $<TARGET_FILE:${suite}>)
  set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  if(_labels)
    set_tests_properties(${test} PROPERTIES LABELS "${_labels}")
  endif()
endfunction()

# mirolan_add_asan_tests(<suites...>): each suite as built in the sanitizer
# tree (MIROLAN_ASAN_BUILD_DIR, the fuzz build) becomes the test
# asan_<suite> (label "asan"), run like the suite itself. Called once all
# suites are defined, so their output folders are final.
function(mirolan_add_asan_tests)
  if(NOT MIROLAN_ASAN_BUILD_DIR)
    return()
  endif()
  # The fast unwinder throughout: whole allocation stacks made the GUI
  # suites three to four times slower. The web engine is loaded when a page
  # is made, so its thread-local storage is dynamic: this runtime's
  # interception of __tls_get_addr then at times takes a block for an old
  # glibc's and the leak check's tracer crashes at exit after every case
  # passed. Not intercepting it keeps the check.
  set(_options
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan_suppressions.txt:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
  _mirolan_add_sanitizer_tests(asan ${MIROLAN_ASAN_BUILD_DIR} "${_options}" ${ARGN})
endfunction()

# mirolan_add_tsan_tests(<suites...>): the same for the thread-sanitizer tree
# (MIROLAN_TSAN_BUILD_DIR): tsan_<suite>, label "tsan". A race fails the
# suite; the suppressions name system libraries only.
function(mirolan_add_tsan_tests)
  if(NOT MIROLAN_TSAN_BUILD_DIR)
    return()
  endif()
  # The system libraries (Qt, GLib, GStreamer, libmosquitto) are not built
  # with the sanitizer and hand memory between their threads under futex
  # locks it cannot see: the memory calls they make themselves are not
  # checked (ignore_noninstrumented_modules), every access of our code is.
  # GLib hands its slices from thread to thread without malloc; with
  # always-malloc each GStreamer message and buffer is a malloc it sees.
  set(_options
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan_suppressions.txt"
    "G_SLICE=always-malloc")
  _mirolan_add_sanitizer_tests(tsan ${MIROLAN_TSAN_BUILD_DIR} "${_options}" ${ARGN})
endfunction()

# Each suite as built in tree becomes the test <label>_<suite>, run like the
# suite itself with options added to its environment.
function(_mirolan_add_sanitizer_tests label tree options)
  foreach(suite ${ARGN})
    get_target_property(_dir ${suite} RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(_work ${suite} BINARY_DIR)
    get_target_property(_env ${suite} MIROLAN_TEST_ENV)
    get_target_property(_launcher ${suite} MIROLAN_TEST_LAUNCHER)
    get_target_property(_shards ${suite} MIROLAN_TEST_SHARDS)
    file(RELATIVE_PATH _dir ${CMAKE_BINARY_DIR} ${_dir})
    file(RELATIVE_PATH _work ${CMAKE_BINARY_DIR} ${_work})
    _mirolan_add_test_run(${label}_${suite} "${_shards}" ${tree}/${_work} "${_env};${options}"
                          ${_launcher} ${tree}/${_dir}/${suite})
    # Several times slower than the suites themselves, and defined last.
    set_tests_properties(${_tests} PROPERTIES LABELS ${label} TIMEOUT 900 COST 100)
  endforeach()
endfunction()

# Every target's moc runs through ${MIROLAN_MOC} when it is set, leaving
# out the compiler's own include folders (cmake/moc_own_headers.sh.in).
# Globbed source lists change when a file is added; moc must then run again.
# In an existing Ninja build Qt's automatic moc step does not notice a new
# header by itself (its rule depends only on the headers of its last run), so
# when a target's source list changes its moc time stamp is removed here.
function(mirolan_finish_automoc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(type ${target} TYPE)
    if(automoc AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      if(MIROLAN_MOC)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${MIROLAN_MOC})
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(list_file ${CMAKE_BINARY_DIR}/autogen_inputs/${target}.txt)
      string(REPLACE ";" "\n" content "${sources}")
      set(old_content "")
      if(EXISTS ${list_file})
        file(READ ${list_file} old_content)
      endif()
      if(NOT old_content STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${binary_dir}/${target}_autogen/timestamp)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    mirolan_finish_automoc(${subdir})
  endforeach()
endfunction()

# The target "client": what ./run.sh builds and starts. Every program and
# library of the program folder, the installation's pages, pictures, sounds
# and configuration, and the development backend; no tests or benchmarks.
function(mirolan_add_client_target)
  get_property(deliverables GLOBAL PROPERTY MIROLAN_DELIVERABLES)
  add_custom_target(client)
  add_dependencies(client ${deliverables})
  foreach(target client_pages skins sounds client_config devserver)
    if(TARGET ${target})
      add_dependencies(client ${target})
    endif()
  endforeach()
endfunction()
