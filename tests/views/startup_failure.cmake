# The test also runs the program itself, with and without its click module.
add_dependencies(${RVX_TEST_TARGET} rytmovex rvx_resources rytmoclicker_pa)
