# Cross build for 32-bit Windows. It is compiled and linked only: 32-bit code
# cannot run on the build machines.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# The compiler assumes a 16-byte-aligned stack on entry, while 32-bit Windows
# calls window procedures and other callbacks with 4 bytes only: SSE code
# would fault on its stack operands. Every function that needs more than 4
# bytes realigns its own stack (scripts/check-stack-alignment.sh checks the
# executables).
set(CMAKE_C_FLAGS_INIT "-mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-mincoming-stack-boundary=2")
