set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS "audio;pulse")
# Real-time audio or MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
