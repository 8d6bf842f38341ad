# The stand-in native click modules, built once, into a test-only folder under the names the
# program loads: rytmoclicker_pa, rytmoclicker_aaudio, rytmoclicker_apple.
set(RVX_FAKE_CLICKER_DIR ${CMAKE_BINARY_DIR}/tests/clicker_modules)
if(NOT TARGET rvx_fake_clicker_pa)
  foreach(module pa aaudio apple)
    add_library(rvx_fake_clicker_${module} MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_module/fake_clicker_module.cpp)
    target_include_directories(rvx_fake_clicker_${module} PRIVATE ${CMAKE_SOURCE_DIR}/rytmoclicker_pa/include)
    target_link_libraries(rvx_fake_clicker_${module} PRIVATE Threads::Threads)
    target_compile_options(rvx_fake_clicker_${module} PRIVATE ${RVX_WARNINGS} -fvisibility=hidden)
    set_target_properties(rvx_fake_clicker_${module} PROPERTIES
      OUTPUT_NAME rytmoclicker_${module} PREFIX "lib" SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY ${RVX_FAKE_CLICKER_DIR})
  endforeach()
endif()
add_dependencies(${RVX_TEST_TARGET} rvx_fake_clicker_pa rvx_fake_clicker_aaudio rvx_fake_clicker_apple)
target_compile_definitions(${RVX_TEST_TARGET} PRIVATE RVX_FAKE_CLICKER_DIR="${RVX_FAKE_CLICKER_DIR}")
