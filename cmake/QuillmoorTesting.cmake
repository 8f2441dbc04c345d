# qm_add_gtest(<name> SOURCES ... [LIBS ...] [QT] [SERIAL] [LABELS ...])
#   A GoogleTest executable whose cases CTest discovers one by one. QT gives it a main that
#   selects Qt's offscreen platform unless QT_QPA_PLATFORM is set. SERIAL runs each case alone,
#   for cases whose time bounds mean nothing when other tests compete for the processors.
include(GoogleTest)
find_package(GTest REQUIRED)

set(QM_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "QM_BUILD_DIR=${PROJECT_BINARY_DIR}")

function(qm_add_gtest name)
  cmake_parse_arguments(ARG "QT;SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qm_test_support GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE qm_test_qt_main Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  quillmoor_warnings(${name})
  # The properties are set by a file that CTest reads after the discovered tests: passed through
  # gtest_discover_tests(PROPERTIES), a list value such as the environment is cut to its first
  # element and an empty LABELS swallows the next keyword.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  set(serial "")
  if(ARG_SERIAL)
    set(serial " RUN_SERIAL TRUE")
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"${QM_TEST_ENV}\" LABELS \"${ARG_LABELS}\" TIMEOUT 240${serial})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
