add_dependencies(${RVX_TEST_TARGET} rytmoclicker_pa)
target_include_directories(${RVX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/rytmoclicker_pa/include)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize TIMEOUT 120)
# Real-time audio or MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
