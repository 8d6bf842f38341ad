# Screens made and removed by the screen manager, editors over them: checked for lifetime faults too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
