# The real rytmoclicker_pa library, built beside the program (after the native engine is merged).
target_compile_definitions(${RVX_TEST_TARGET} PRIVATE RVX_RYTMOCLICKER_PA_DIR="${RVX_OUT_DIR}")
if(TARGET rytmoclicker_pa)
  add_dependencies(${RVX_TEST_TARGET} rytmoclicker_pa)
endif()
