# The application is built with its real parts.
add_dependencies(${RVX_TEST_TARGET} rvx_resources)
if(TARGET rytmoclicker_pa)
  add_dependencies(${RVX_TEST_TARGET} rytmoclicker_pa)
endif()
