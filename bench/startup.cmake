# Measures the program itself.
add_dependencies(${stem} rytmovex rvx_resources)
