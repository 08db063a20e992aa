# The Windows x64 build (cmake/mingw-w64-x86_64.cmake), included by the top-level list.
# KalDefinitionNative.dll carries the product libraries inside it, so a host needs that one
# file. The host runtime stand-in, the C++ bridge, the tools and the suites that need Linux
# or Linux-only reference parsers are not part of it.
enable_language(C)  # the C host test program
set(KAL_STATIC_LIBRARIES KalString KalDefinition KalDefinitionXml)

add_subdirectory(product/KalString)
add_subdirectory(product/KalDefinition)
add_subdirectory(product/KalDefinitionXml)
add_subdirectory(definition)
add_subdirectory(str)
add_subdirectory(bridge)  # the host binding alone
add_subdirectory(capi)

if(KAL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/support EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)
endif()
