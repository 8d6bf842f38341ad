# The tab, its popups and the quick edit under AddressSanitizer too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
