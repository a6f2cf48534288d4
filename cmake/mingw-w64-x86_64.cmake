# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64), as
# scripts/cross-windows.sh uses it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTONEWRIGHT_WINDOWS_DEPS=/folder/the/dependencies/were/installed/in
# The posix thread model, because the plain layers use std::thread and std::mutex. Everything is
# linked statically, so that an .exe runs without MinGW's DLLs beside it. Built programs run
# under Wine where it is installed (the ROM table generator at build time, the tests in ctest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TONEWRIGHT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TONEWRIGHT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TONEWRIGHT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TONEWRIGHT_MINGW}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TONEWRIGHT_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${TONEWRIGHT_MINGW} ${TONEWRIGHT_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(TONEWRIGHT_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${TONEWRIGHT_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(TONEWRIGHT_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TONEWRIGHT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONEWRIGHT_WINE})
endif()
