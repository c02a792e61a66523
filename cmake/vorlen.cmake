# Shared target helpers: warnings, precompiled headers, tests.

# Headers worth precompiling: expensive and stable.
set(VORLEN_PCH_CORE <QString> <QByteArray> <QList> <QObject> <optional> <vector> <string>)
set(VORLEN_PCH_JSON <nlohmann/json.hpp>)
set(VORLEN_PCH_CORO <qcorotask.h>)
set(VORLEN_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(vorlen_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VORLEN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vorlen_add_library(name [SHARED|STATIC] SOURCES ... DEPS ... PCH ...)
function(vorlen_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "SOURCES;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  vorlen_set_warnings(${name})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  # Whether a library uses Qt is known only once every target it links is declared. (EVAL:
  # a deferred call would read ${name} only when it runs.)
  cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _vorlen_strict_qt_strings [[${name}]])")
endfunction()

# Every conversion between QString and 8-bit text, and every narrowing signal-slot connection,
# spelled out; only in libraries that use Qt (not the reference server).
function(_vorlen_strict_qt_strings target)
  set(queue ${target})
  set(seen "")
  while(NOT "${queue}" STREQUAL "")
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt6?::")
      target_compile_definitions(${target} PRIVATE
          QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
          QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
      return()
    endif()
    if(TARGET ${current})
      get_target_property(links ${current} LINK_LIBRARIES)
      get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
      string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" names "${links};${interface_links}")
      list(APPEND queue ${names})
    endif()
  endwhile()
endfunction()

# vorlen_add_test(name [WIDGETS] [PULSE] [DEVSERVER] SOURCES ... DEPS ... [PCH ...] [ENVIRONMENT ...]
#                 [FIXTURES ...] [LABELS ...])
# One executable per package; ctest lists each gtest case separately.
#   WIDGETS    a QApplication, offscreen unless the environment names a platform.
#   PULSE      the private PulseAudio daemon (tests/recording/pulse_fixture.cmake): its address in
#              PULSE_SERVER, its fixture (which counts as the test's one fixture), the lock that
#              audio tests share because they play into the same virtual devices, and the path of
#              scripts/pulse-fixture in VORLEN_PULSE_FIXTURE for tests that start a daemon of their own.
#   DEVSERVER  the reference server as a child process: tests/server/dev_server.h.
function(vorlen_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;PULSE;DEVSERVER" "" "SOURCES;DEPS;PCH;ENVIRONMENT;FIXTURES;LABELS" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorlen_test_support ${ARG_DEPS})
  if(ARG_WIDGETS)
    target_compile_definitions(${name} PRIVATE VORLEN_TEST_WIDGETS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  set(props)
  if(ARG_PULSE)
    include(${PROJECT_SOURCE_DIR}/tests/recording/pulse_fixture.cmake)
    target_compile_definitions(${name} PRIVATE VORLEN_PULSE_FIXTURE="${PROJECT_SOURCE_DIR}/scripts/pulse-fixture")
    list(APPEND ARG_ENVIRONMENT PULSE_SERVER=${VORLEN_PULSE_SERVER})
    list(APPEND ARG_FIXTURES ${VORLEN_PULSE_FIXTURE_NAME})
    # Also as ctest's ENVIRONMENT (one entry survives), so that under ctest the private daemon
    # wins over a PULSE_SERVER of the caller's desktop session.
    list(APPEND props RESOURCE_LOCK ${VORLEN_PULSE_FIXTURE_NAME} ENVIRONMENT PULSE_SERVER=${VORLEN_PULSE_SERVER})
  endif()
  if(ARG_DEVSERVER)
    # Defined in tests/server; it also builds vorlen-devserver first.
    target_link_libraries(${name} PRIVATE vorlen_test_devserver)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  vorlen_set_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${VORLEN_PCH_TEST} ${ARG_PCH})
  # The environment is compiled into the test main (it sets each variable unless the caller
  # did), so that running the executable directly works too; ctest's ENVIRONMENT would not
  # survive gtest_discover_tests with more than one entry.
  set(env_lines "")
  foreach(entry ${ARG_ENVIRONMENT})
    string(APPEND env_lines "    \"${entry}\",\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.h
       CONTENT "#pragma once\nstatic const char* const kVorlenTestEnvironment[] = {\n${env_lines}    nullptr};\n"
       @ONLY)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_definitions(${name} PRIVATE VORLEN_TEST_ENVIRONMENT_HEADER="${name}_environment.h")
  # Lists do not survive gtest_discover_tests' PROPERTIES: one fixture and one label at most.
  foreach(prop FIXTURES LABELS)
    list(LENGTH ARG_${prop} count)
    if(count GREATER 1)
      message(FATAL_ERROR "vorlen_add_test(${name}): at most one of ${prop} (PULSE is a fixture too)")
    endif()
  endforeach()
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600 ${props})
endfunction()
