target_link_libraries(${RVX_TEST_TARGET} PRIVATE rytmoclicker_core)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
