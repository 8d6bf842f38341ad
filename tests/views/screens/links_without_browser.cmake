include(${CMAKE_SOURCE_DIR}/tests/support/loopback_server.cmake)
# The catalogues beside the test programs, for the box's texts in each language.
add_dependencies(${RVX_TEST_TARGET} rvx_resources)
