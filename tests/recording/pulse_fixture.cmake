# The private PulseAudio daemon of the audio tests: started by a FIXTURES_SETUP test and stopped by a
# FIXTURES_CLEANUP test, so that ctest alone, any subset of it and scripts/test all work. Audio tests
# also share one RESOURCE_LOCK: they play into the same virtual devices.
include_guard(GLOBAL)
include(GoogleTest)

set(VORLEN_PULSE_DIR ${PROJECT_BINARY_DIR}/pulse-fixture CACHE INTERNAL "")
set(VORLEN_PULSE_SERVER unix:${VORLEN_PULSE_DIR}/pulse/native CACHE INTERNAL "")

add_test(NAME pulse_fixture_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/pulse-fixture start ${VORLEN_PULSE_DIR})
set_tests_properties(pulse_fixture_start PROPERTIES FIXTURES_SETUP pulse_audio RESOURCE_LOCK pulse_audio)
add_test(NAME pulse_fixture_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pulse-fixture stop ${VORLEN_PULSE_DIR})
set_tests_properties(pulse_fixture_stop PROPERTIES FIXTURES_CLEANUP pulse_audio RESOURCE_LOCK pulse_audio)

# vorlen_add_audio_test(name SOURCES ... DEPS ...): like vorlen_add_test, with the daemon.
function(vorlen_add_audio_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PCH" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorlen_test_support ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE VORLEN_PULSE_FIXTURE="${PROJECT_SOURCE_DIR}/scripts/pulse-fixture")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  vorlen_set_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${VORLEN_PCH_TEST} ${ARG_PCH})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT PULSE_SERVER=${VORLEN_PULSE_SERVER}
                                  FIXTURES_REQUIRED pulse_audio RESOURCE_LOCK pulse_audio)
endfunction()
