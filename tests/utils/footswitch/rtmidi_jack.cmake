# End-to-end test of the desktop footswitch driver through RtMidi's JACK back end.
if(NOT TARGET PkgConfig::JACK)
  pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
endif()
target_sources(${RVX_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jack_server.cpp)
target_link_libraries(${RVX_TEST_TARGET} PRIVATE PkgConfig::JACK)
set_property(TEST ${RVX_TEST_NAME} APPEND PROPERTY LABELS jack)
