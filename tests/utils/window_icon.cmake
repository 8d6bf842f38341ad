# The decoder writes into buffers of its own sizing: checked under AddressSanitizer too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
