target_link_libraries(${stem} PRIVATE rytmoclicker_core)
