# Imports the built module into an embedded Debian python3 (not run under the sanitizers: the
# module cannot be loaded into an uninstrumented interpreter there).
target_link_libraries(${RVX_TEST_TARGET} PRIVATE rytmoclicker_core pybind11::embed)
add_dependencies(${RVX_TEST_TARGET} rytmoclicker_pa_python)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES TIMEOUT 120)
# Real-time audio or MIDI through a private server: run alone, so a loaded machine cannot starve it.
set_property(TEST ${RVX_TEST_NAME} PROPERTY RUN_SERIAL TRUE)
