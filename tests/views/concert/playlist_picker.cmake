# The picker's references and fades under AddressSanitizer too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
