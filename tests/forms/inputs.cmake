# Text slicing by code points and UTF-16 units: checked for out-of-range reads too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
