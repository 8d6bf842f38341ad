include(${CMAKE_SOURCE_DIR}/tests/support/loopback_server.cmake)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
