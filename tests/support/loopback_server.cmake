# Included by the NAME.cmake of a test (or benchmark) that talks to a loopback web server.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
# OpenSSL's imported targets belong to the folder that found them.
if(NOT TARGET OpenSSL::SSL)
  find_package(OpenSSL REQUIRED)
endif()
target_sources(${RVX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/loopback_server.h
  ${CMAKE_SOURCE_DIR}/tests/support/loopback_server.cpp)
target_link_libraries(${RVX_TEST_TARGET} PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
