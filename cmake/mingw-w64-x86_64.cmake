# Cross build for Windows x64 with Debian's MinGW-w64 (posix threads), run under Wine; the
# preset "windows" of CMakePresets.json uses it: cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kal_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kal_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kal_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kal_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${kal_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The compiler's own runtime (libstdc++, libgcc, winpthread) is linked in statically: a
# DLL or program of this build needs only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Test programs are run through Wine.
find_program(KAL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KAL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAL_WINE})
endif()
