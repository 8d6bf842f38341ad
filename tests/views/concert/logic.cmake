# Stored numbers past the integer range are read without undefined behaviour: checked by the
# sanitizers too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
