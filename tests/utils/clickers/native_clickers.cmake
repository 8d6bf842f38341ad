include(${CMAKE_CURRENT_LIST_DIR}/fake_modules.cmake)
