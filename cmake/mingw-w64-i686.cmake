# The 32-bit Windows programs (i686, POSIX threads): the same build as mingw-w64.cmake with the
# 32-bit compilers. Wine runs them through its 32-bit half (Debian's wine32, an i386 package).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLMOOR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
