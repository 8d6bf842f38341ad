# The test also runs the program itself, with and without its click module.
add_dependencies(${RVX_TEST_TARGET} rytmovex rvx_resources rytmoclicker_pa)
# The starts that go on to the program's window click through the stand-in modules.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/fake_modules.cmake)
