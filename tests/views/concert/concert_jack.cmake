# The concert tab end to end: the real click library on a private dummy JACK server, stepped by a
# pedal on a JACK virtual MIDI port.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/real_pa.cmake)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS "audio;jack")
# Real-time audio and MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
