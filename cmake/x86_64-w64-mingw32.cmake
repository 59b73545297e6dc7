# Cross-compiles for 64-bit x86 Windows with Debian's mingw-w64: the same
# source as the 32-bit target, in a form this machine can run under wine64.
set(toolchain_prefix x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
