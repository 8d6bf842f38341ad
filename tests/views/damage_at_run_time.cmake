# The running application (tests/views/app_fixture.h): resources, catalogues and the stand-in click modules.
include(${CMAKE_CURRENT_LIST_DIR}/running_app.cmake)
