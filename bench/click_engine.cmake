target_compile_definitions(${stem} PRIVATE RVX_RYTMOCLICKER_PA_DIR="${RVX_OUT_DIR}")
if(TARGET rytmoclicker_pa)
  add_dependencies(${stem} rytmoclicker_pa)
endif()
