include(${CMAKE_SOURCE_DIR}/tests/views/running_app.cmake)
