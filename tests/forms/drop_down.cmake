# The open list is reparented to the window and deleted by its trigger: checked for lifetime faults too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
