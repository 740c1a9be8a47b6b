# The loopback HTTPS server, its certificates and the event-loop waiting helpers.
add_library(pellumar_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EventLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpsTestServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestCertificates.cpp
)
target_link_libraries(pellumar_test_support
  PUBLIC pellumar_platform_async pellumar_platform_http Qt6::Core
  PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto
)
