include(${CMAKE_CURRENT_LIST_DIR}/real_pa.cmake)
