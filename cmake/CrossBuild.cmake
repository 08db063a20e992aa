# The cross builds, included by the top-level list: Windows x64 (cmake/mingw-w64-x86_64.cmake)
# and Linux arm64 (cmake/aarch64-linux-gnu.cmake). Each makes the package's native library for
# its platform, KalDefinitionNative with the product libraries inside it, so that a host needs
# that one file, and the native suites that run under the platform's emulator (Wine, qemu).
# The host runtime stand-in, the C++ bridge, the tools and the suites that need the Linux
# build's reference parsers are not part of it.
set(KAL_STATIC_LIBRARIES KalString KalDefinition KalDefinitionXml)
if(KAL_BUILD_TESTS)
  enable_testing()
endif()

add_subdirectory(product/KalString)
add_subdirectory(product/KalDefinition)
add_subdirectory(product/KalDefinitionXml)
add_subdirectory(definition)
add_subdirectory(str)
add_subdirectory(binding)
add_subdirectory(capi)

if(KAL_BUILD_TESTS)
  add_subdirectory(tests/support EXCLUDE_FROM_ALL)
  add_subdirectory(tests/cross)
  if(WIN32)
    enable_language(C)  # the C host test program
    add_subdirectory(tests/windows)
  endif()
endif()
