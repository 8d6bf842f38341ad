# The private JACK server of tests/support/, for benchmarks on a real audio or MIDI graph.
if(NOT TARGET PkgConfig::JACK)
  pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
endif()
target_sources(${stem} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/jack_server.cpp)
target_link_libraries(${stem} PRIVATE PkgConfig::JACK)
