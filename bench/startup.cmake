# Measures the program itself.
add_dependencies(${stem} rytmovex rvx_resources)
# The private PulseAudio server of tests/support/: every start has a working audio output.
target_sources(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/pulse_server.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp)
