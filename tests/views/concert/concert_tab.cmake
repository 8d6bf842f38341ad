# The stand-in click modules, for the engine whose output does not play.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/fake_modules.cmake)
