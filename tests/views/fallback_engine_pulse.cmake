include(${CMAKE_SOURCE_DIR}/tests/views/running_app.cmake)
include(${CMAKE_SOURCE_DIR}/tests/support/pulse_server.cmake)
