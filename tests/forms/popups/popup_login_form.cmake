include(${CMAKE_SOURCE_DIR}/tests/support/loopback_server.cmake)
