# The engine's core on a real PortAudio stream through ALSA's unpaced null device.
target_link_libraries(${RVX_TEST_TARGET} PRIVATE rytmoclicker_core)
