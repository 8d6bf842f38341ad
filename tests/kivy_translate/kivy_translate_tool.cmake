target_link_libraries(${RVX_TEST_TARGET} PRIVATE kivy_translate_core)
add_dependencies(${RVX_TEST_TARGET} kivy_translate)
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY ENVIRONMENT "RVX_KIVY_TRANSLATE=$<TARGET_FILE:kivy_translate>")
