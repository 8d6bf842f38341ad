include(${CMAKE_SOURCE_DIR}/tests/views/running_app.cmake)
include(${CMAKE_SOURCE_DIR}/tests/support/virtual_keyboard.cmake)
# The keyboard is prepared once per program, so the test of an input tapped during the preparation
# runs in a second run of the program of its own; the first runs every other test.
get_test_property(${RVX_TEST_NAME} ENVIRONMENT rvx_kiosk_environment)
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-*DuringThePreparation*")
set(rvx_kiosk_first ${RVX_TEST_NAME})
set(RVX_TEST_NAME ${rvx_kiosk_first}.during_preparation)
add_test(NAME ${RVX_TEST_NAME} COMMAND ${RVX_TEST_TARGET})
set_tests_properties(${RVX_TEST_NAME} PROPERTIES
  ENVIRONMENT "${rvx_kiosk_environment};GTEST_FILTER=*DuringThePreparation*"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 300 SKIP_RETURN_CODE ${RVX_TEST_SKIP_STATUS})
include(${CMAKE_SOURCE_DIR}/tests/support/virtual_keyboard.cmake)
set(RVX_TEST_NAME ${rvx_kiosk_first})
