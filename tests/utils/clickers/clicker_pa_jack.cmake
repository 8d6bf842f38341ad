include(${CMAKE_CURRENT_LIST_DIR}/real_pa.cmake)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS "audio;jack")
