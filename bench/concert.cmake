# Pedal note-on on a JACK virtual port to the next song's settings sounding, with the real click
# library on the dummy server.
target_compile_definitions(${stem} PRIVATE RVX_RYTMOCLICKER_PA_DIR="${RVX_OUT_DIR}")
if(TARGET rytmoclicker_pa)
  add_dependencies(${stem} rytmoclicker_pa)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/jack_server.cmake)
target_sources(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/jack_listener.cpp)
