# The engine's core on a real PortAudio stream through ALSA's unpaced null device.
target_link_libraries(${RVX_TEST_TARGET} PRIVATE rytmoclicker_core)
# Unpaced audio whose reports a loaded machine can fall behind on: run alone.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
