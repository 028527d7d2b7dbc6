# travo_add_library(name SOURCES ... [DEPENDS ...])
#   A shared library; DEPENDS are linked publicly, so the arrows between the
#   pieces (platform <- host <- travo) are visible here.
function(travo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# travo_add_test(name SOURCES ... [DEPENDS ...] [GUI])
#   A GoogleTest program; each case is registered with CTest. GUI tests run
#   on Qt's offscreen platform, with the main from tests/support unless
#   SOURCES name a main.cpp or *_main.cpp of their own.
function(travo_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  # A main.cpp or *_main.cpp among the sources is the test's own main; otherwise GUI tests get
  # the shared one (a QApplication around GoogleTest), the others gtest_main.
  set(own_main OFF)
  foreach(src ${ARG_SOURCES})
    get_filename_component(src_name ${src} NAME)
    if(src_name MATCHES "(^|[_-])main\\.cpp$")
      set(own_main ON)
    endif()
  endforeach()
  if(NOT own_main)
    if(ARG_GUI)
      target_link_libraries(${name} PRIVATE travo_gui_test_main)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
  endif()
  set(env "LANG=C.UTF-8")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
endfunction()
include(GoogleTest)

# travo_add_pooled_tests(name FILTER gtest-filter)
#   The PostgreSQL cases of the test program `name` that FILTER names, once
#   more through the test cluster's transaction pooler (pgbouncer, started
#   by scripts/test.sh): registered as "pooled:<case>", they run with
#   TRAVO_TEST_PG_VIA_POOLER=1 and skip when no pooler is running.
function(travo_add_pooled_tests name)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  # Discovery keeps one value per property: the pooler's switch goes in a
  # property of its own. GUI programs get the offscreen platform from
  # scripts/test.sh.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "pooled:" TEST_FILTER "${ARG_FILTER}"
                       PROPERTIES ENVIRONMENT "LANG=C.UTF-8" ENVIRONMENT_MODIFICATION "TRAVO_TEST_PG_VIA_POOLER=set:1")
endfunction()

# travo_add_folders(dir ... [LATER dir ...])
#   Adds the listed sub-folders in the order given (their dependency order);
#   LATER folders are the caller's to add afterwards. A listed folder without
#   a CMakeLists.txt, or a folder with one that is not listed, stops the
#   configuration: no part is skipped silently. A new folder is one more name.
function(travo_add_folders)
  cmake_parse_arguments(ARG "" "" "LATER" ${ARGN})
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(unlisted)
  foreach(f ${lists})
    get_filename_component(dir ${f} DIRECTORY)
    list(APPEND unlisted ${dir})
  endforeach()
  foreach(dir ${ARG_UNPARSED_ARGUMENTS} ${ARG_LATER})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}: listed, but it has no CMakeLists.txt")
    endif()
    list(REMOVE_ITEM unlisted ${dir})
  endforeach()
  if(unlisted)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: add ${unlisted} to its travo_add_folders list")
  endif()
  foreach(dir ${ARG_UNPARSED_ARGUMENTS})
    add_subdirectory(${dir})
  endforeach()
endfunction()

# travo_add_part(name SOURCES ... DEPENDS ...)
#   One part of the module (src/travo/<name>): an object library travo_<name>
#   whose objects, static registrations included, go into libtravo.so
#   (travo_add_module).
function(travo_add_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(travo_${name} OBJECT ${ARG_SOURCES})
  target_include_directories(travo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(travo_${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(travo_${name} PRIVATE -Wall -Wextra)
  set_property(GLOBAL APPEND PROPERTY TRAVO_MODULE_PARTS travo_${name})
endfunction()

# travo_add_module(name SOURCES ...)
#   The module's shared library: its entry points and every part made so far.
function(travo_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  get_property(parts GLOBAL PROPERTY TRAVO_MODULE_PARTS)
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Linking an object library directly puts its objects into the library.
  target_link_libraries(${name} PUBLIC ${parts})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# travo_add_program(name SOURCES ... DEPENDS ... [OUTPUT_NAME file])
#   An executable of the project (the host, the batch tool).
function(travo_add_program name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()
