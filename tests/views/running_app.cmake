# What tests of the running application (tests/views/app_fixture.h) need: resources and catalogues
# beside the test programs, and the stand-in click modules.
add_dependencies(${RVX_TEST_TARGET} rvx_resources)
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/fake_modules.cmake)
