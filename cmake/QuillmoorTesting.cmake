# qm_add_gtest(<name> SOURCES ... [LIBS ...] [QT] [SERIAL] [ANSI_CODE_PAGE] [LABELS ...] [RESOURCE_LOCK ...]
#              [WINDOWS_EXCLUDE <Suite.Case> ...])
#   A GoogleTest executable whose cases CTest discovers one by one. QT gives it a main that
#   selects Qt's offscreen platform unless QT_QPA_PLATFORM is set. SERIAL runs each case alone,
#   for cases whose time bounds mean nothing when other tests compete for the processors.
#
# Windows (a cross build): each test program is one CTest test, run whole under Wine in the test
# run's one Wine prefix (tests/windows), since a start of Wine costs far more than a case. It
# carries the programs' manifest (the UTF-8 code page, per-monitor DPI awareness).
# RESOURCE_LOCK names the prefix-wide things it changes (the saver's registry key, SYSTEM.INI),
# so that no two such programs run at once. WINDOWS_EXCLUDE leaves out the cases of a shared test
# file that check what only the Linux stand-ins do (say why beside each).
include(GoogleTest)
if(WIN32)
  if(NOT TARGET gtest)
    # GoogleTest from the sources libgtest-dev ships, built with the cross compiler; its project
    # names its targets GTest::gtest, GTest::gtest_main and GTest::gmock as the package does.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  set(QM_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine-prefix")
  set(QM_WINE_ENV
    "WINEPREFIX=${QM_WINE_PREFIX}"
    "WINEDEBUG=-all"
    # No installer of Mono or Gecko: nothing here needs them.
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "QM_BUILD_DIR=${PROJECT_BINARY_DIR}")
else()
  find_package(GTest REQUIRED)
endif()

set(QM_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "QM_BUILD_DIR=${PROJECT_BINARY_DIR}")

function(qm_add_gtest name)
  cmake_parse_arguments(ARG "QT;SERIAL;ANSI_CODE_PAGE" ""
    "SOURCES;LIBS;LABELS;RESOURCE_LOCK;WINDOWS_EXCLUDE"
    ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(WIN32)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qm_test_support GTest::gtest GTest::gmock
      GTest::gtest_main)
    quillmoor_warnings(${name})
    # The programs' manifest: the tests run under the code page and the DPI awareness that the
    # programs themselves have. ANSI_CODE_PAGE leaves it out, for the system's ANSI code page,
    # as on Windows before 10 1903.
    if(NOT ARG_ANSI_CODE_PAGE)
      quillmoor_windows_program(${name} DESCRIPTION "Quillmoor test ${name}")
    endif()
    # GCC 12 at -O2 sees null pointers and overflows in libstdc++'s own vector and streambuf code
    # that the tests' copies go through (not in ours); the programs keep both warnings.
    target_compile_options(${name} PRIVATE -Wno-null-dereference -Wno-stringop-overflow)
    set(filter "")
    if(ARG_WINDOWS_EXCLUDE)
      list(JOIN ARG_WINDOWS_EXCLUDE ":" excluded)
      set(filter "--gtest_filter=-${excluded}")
    endif()
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh $<TARGET_FILE:${name}> ${filter})
    set(labels windows ${ARG_LABELS})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${QM_WINE_ENV}" LABELS "${labels}" TIMEOUT 240
      FIXTURES_REQUIRED wine_session)
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    return()
  endif()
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
