# Popups built and deleted on every opening, dots rebuilt from their own tap: checked for lifetime faults too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
