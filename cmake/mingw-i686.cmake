# Cross build of the 32-bit Windows DLL with MinGW-w64 (Debian: g++-mingw-w64-i686).
# cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -B build-win32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZIVUDER_MINGW_PREFIX i686-w64-mingw32)
# The posix thread model gives the full <mutex>/<thread>; winpthread is linked
# statically with libgcc and libstdc++ (cmake/win32.cmake), so no DLL comes along.
find_program(CMAKE_C_COMPILER NAMES ${ZIVUDER_MINGW_PREFIX}-gcc-posix ${ZIVUDER_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZIVUDER_MINGW_PREFIX}-g++-posix ${ZIVUDER_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZIVUDER_MINGW_PREFIX}-windres)
find_program(ZIVUDER_OBJDUMP NAMES ${ZIVUDER_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${ZIVUDER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here run under Wine.
find_program(ZIVUDER_WINE NAMES wine)
if(ZIVUDER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZIVUDER_WINE})
endif()
