# Latency from a note-on on a JACK virtual port to the mapped function on the main thread.
if(NOT TARGET PkgConfig::JACK)
  pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
endif()
target_sources(bench_footswitch PRIVATE ${CMAKE_SOURCE_DIR}/tests/utils/footswitch/jack_server.cpp)
target_include_directories(bench_footswitch PRIVATE ${CMAKE_SOURCE_DIR}/tests/utils/footswitch)
target_link_libraries(bench_footswitch PRIVATE PkgConfig::JACK)
