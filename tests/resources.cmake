# Reads the resources from the build folder, where the build copies them.
add_dependencies(${RVX_TEST_TARGET} rvx_resources)
