# The whole program with its real parts: resources, the click library, a private JACK server.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/real_pa.cmake)
add_dependencies(${RVX_TEST_TARGET} rvx_resources)
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY LABELS "audio;jack")
# Real-time audio and MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
