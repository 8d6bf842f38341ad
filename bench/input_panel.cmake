# Runs the real application on a private X server: its resources, catalogues and click module.
target_compile_definitions(${stem} PRIVATE RVX_OUT_DIR="${RVX_OUT_DIR}")
add_dependencies(${stem} rytmovex rvx_resources)
