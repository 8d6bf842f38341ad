set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
