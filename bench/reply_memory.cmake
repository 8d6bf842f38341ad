# Against the loopback web server of tests/support/.
set(RVX_TEST_TARGET ${stem})
include(${CMAKE_SOURCE_DIR}/tests/support/loopback_server.cmake)
target_sources(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp)
