# travo_add_library(name SOURCES ... [DEPENDS ...])
#   A shared library; DEPENDS are linked publicly, so the arrows between the
#   pieces (platform <- host <- travo) are visible here.
function(travo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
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
