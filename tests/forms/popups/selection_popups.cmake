include(${CMAKE_SOURCE_DIR}/tests/views/running_app.cmake)
# Popups are made and deleted at every press: run under AddressSanitizer too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
