# The test runs the program itself.
add_dependencies(${RVX_TEST_TARGET} rytmovex rvx_resources)
