# Cross-compiles for 32-bit x86 Windows, the program's target, with Debian's mingw-w64.
set(toolchain_prefix i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
