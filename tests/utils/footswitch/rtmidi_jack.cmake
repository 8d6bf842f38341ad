# End-to-end test of the desktop footswitch driver through RtMidi's JACK back end.
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY LABELS jack)
# Real-time audio or MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
