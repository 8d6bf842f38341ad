# The stand-in click modules, for the engine whose output does not play.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/fake_modules.cmake)
set_tests_properties(${RVX_TEST_NAME} PROPERTIES LABELS sanitize)
# The real click library too, on ALSA's null device.
include(${CMAKE_SOURCE_DIR}/tests/utils/clickers/real_pa.cmake)
