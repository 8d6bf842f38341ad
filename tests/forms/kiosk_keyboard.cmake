include(${CMAKE_SOURCE_DIR}/tests/support/virtual_keyboard.cmake)
