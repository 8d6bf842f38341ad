# The editor, its chooser and its rows rebuilt on every change: checked for lifetime faults too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
