# Cross build for Linux arm64 with Debian's GNU cross compiler, its programs run under qemu's
# user-mode emulator with the cross compiler's arm64 libraries; the preset "linux-arm64" of
# CMakePresets.json uses it: cmake --preset linux-arm64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(kal_target aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${kal_target}-gcc)
set(CMAKE_CXX_COMPILER ${kal_target}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${kal_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are run through qemu, which finds the arm64 loader and libraries there.
find_program(KAL_QEMU NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(KAL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAL_QEMU} -L /usr/${kal_target})
endif()
