# The private PulseAudio daemon of the audio tests (vorlen_add_test's PULSE option): started by a
# FIXTURES_SETUP test and stopped by a FIXTURES_CLEANUP test, so that ctest alone, any subset of it
# and scripts/test all work. Audio tests also share one RESOURCE_LOCK: they play into the same
# virtual devices.
include_guard(GLOBAL)

set(VORLEN_PULSE_FIXTURE_NAME pulse_audio CACHE INTERNAL "")
set(VORLEN_PULSE_DIR ${PROJECT_BINARY_DIR}/pulse-fixture CACHE INTERNAL "")
set(VORLEN_PULSE_SERVER unix:${VORLEN_PULSE_DIR}/pulse/native CACHE INTERNAL "")

add_test(NAME pulse_fixture_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/pulse-fixture start ${VORLEN_PULSE_DIR})
set_tests_properties(pulse_fixture_start PROPERTIES
    FIXTURES_SETUP ${VORLEN_PULSE_FIXTURE_NAME} RESOURCE_LOCK ${VORLEN_PULSE_FIXTURE_NAME})
add_test(NAME pulse_fixture_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pulse-fixture stop ${VORLEN_PULSE_DIR})
set_tests_properties(pulse_fixture_stop PROPERTIES
    FIXTURES_CLEANUP ${VORLEN_PULSE_FIXTURE_NAME} RESOURCE_LOCK ${VORLEN_PULSE_FIXTURE_NAME})
