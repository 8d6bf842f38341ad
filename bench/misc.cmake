target_compile_definitions(${stem} PRIVATE RVX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
