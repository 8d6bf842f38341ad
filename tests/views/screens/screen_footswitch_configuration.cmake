# Widget lifetimes (cells, rows, popups deleted while signals are queued) under AddressSanitizer too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
