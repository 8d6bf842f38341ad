# The test also runs the program itself, with and without its click module.
add_dependencies(${RVX_TEST_TARGET} rytmovex rvx_resources rytmoclicker_pa)
# The starts that go on to the program's window click through the stand-in modules.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/fake_modules.cmake)
# A writer killed inside its transaction, for the start that finds its journal.
if(NOT TARGET rvx_interrupted_write)
  add_executable(rvx_interrupted_write ${CMAKE_CURRENT_LIST_DIR}/interrupted_write/interrupted_write.cpp)
  target_link_libraries(rvx_interrupted_write PRIVATE SQLite::SQLite3)
  target_compile_options(rvx_interrupted_write PRIVATE ${RVX_WARNINGS})
  set_target_properties(rvx_interrupted_write PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
add_dependencies(${RVX_TEST_TARGET} rvx_interrupted_write)
target_compile_definitions(${RVX_TEST_TARGET} PRIVATE RVX_INTERRUPTED_WRITE="$<TARGET_FILE:rvx_interrupted_write>")
