target_compile_definitions(${stem} PRIVATE RVX_RYTMOCLICKER_PA_DIR="${RVX_OUT_DIR}")
if(TARGET rytmoclicker_pa)
  add_dependencies(${stem} rytmoclicker_pa)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jack_server.cmake)
# The private PulseAudio server of tests/support/, for the fallback engine on Qt Multimedia.
target_sources(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/pulse_server.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp)
