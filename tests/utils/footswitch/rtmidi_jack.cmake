# End-to-end test of the desktop footswitch driver through RtMidi's JACK back end.
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY LABELS jack)
