# Clicks cross threads here: the AddressSanitizer run checks that none reaches a freed object.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
