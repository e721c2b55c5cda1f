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
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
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

# mirolan_add_test(<name> SOURCES ... LIBS ... [GUI] [WEB] [XVFB] [LABELS ...])
# GUI tests run on the offscreen platform; WEB tests need a real X display
# and run under xvfb-run; XVFB tests (the pointer's real position, say) run
# under xvfb-run too but are no web tests. Test binaries stay out of the
# program folder.
function(mirolan_add_test name)
  cmake_parse_arguments(T "GUI;WEB;XVFB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE mirolan_test_support ${T_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${MIROLAN_BIN_DIR}")
  if(T_GUI OR T_WEB OR T_XVFB)
    target_compile_definitions(${name} PRIVATE MIROLAN_TEST_GUI=1)
  endif()
  set(_env "LANG=C.UTF-8")
  if(T_WEB)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a $<TARGET_FILE:${name}>)
    list(APPEND _env "QTWEBENGINE_DISABLE_SANDBOX=1"
                     "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
    list(APPEND T_LABELS web)
  elseif(T_XVFB)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a $<TARGET_FILE:${name}>)
    list(APPEND _env "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
    if(T_GUI)
      list(APPEND _env "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# Globbed source lists change when a file is added; moc must then run again.
# In an existing Ninja build Qt's automatic moc step does not notice a new
# header by itself (its rule depends only on the headers of its last run), so
# when a target's source list changes its moc time stamp is removed here.
function(mirolan_track_autogen_inputs dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(type ${target} TYPE)
    if(automoc AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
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
    mirolan_track_autogen_inputs(${subdir})
  endforeach()
endfunction()
