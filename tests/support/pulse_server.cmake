# Tests that play through a private PulseAudio server (support/pulse_server.h).
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY LABELS "audio;pulse")
# Real-time audio through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
