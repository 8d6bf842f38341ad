# The running application (tests/views/app_fixture.h): resources, catalogues and the stand-in click modules.
include(${CMAKE_CURRENT_LIST_DIR}/running_app.cmake)
# An exception that ends in the event dispatch, screens made and removed around it: checked for
# lifetime faults and leaks too.
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
