include(${CMAKE_SOURCE_DIR}/tests/support/pulse_server.cmake)
