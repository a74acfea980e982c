# Cross build for 32-bit Windows with mingw-w64 (Debian: g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GAUGE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${GAUGE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${GAUGE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${GAUGE_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${GAUGE_MINGW_PREFIX}-objdump)

# Headers and libraries come from the mingw sysroot, programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GAUGE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Double arithmetic in SSE2 registers, as on the 64-bit build: the x87 unit's
# extended precision would round differently (0.49999999999999994 + 0.5 is 1
# in doubles but not in 80-bit registers) and the two builds would disagree.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
