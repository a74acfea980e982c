# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64),
# the build that runs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GAUGE_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers of the POSIX thread model: GoogleTest, which the Windows
# tests use, needs std::mutex, which the win32 model's library lacks. The
# modules create no threads, and link the thread library in statically.
set(CMAKE_C_COMPILER ${GAUGE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAUGE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GAUGE_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${GAUGE_MINGW_PREFIX}-objdump)

# Headers and libraries come from the mingw sysroot, programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GAUGE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
