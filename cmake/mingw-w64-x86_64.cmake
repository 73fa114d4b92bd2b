# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need). Used for Qt itself and for zNT; see
# scripts/build-windows.sh. Libraries and packages (Qt, GoogleTest) are taken only from the
# MinGW sysroot and from the prefixes listed in ZNT_WINDOWS_PREFIXES; programs (moc, rcc,
# uic) come from the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZNT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZNT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZNT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZNT_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZNT_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZNT_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compile projects get the prefixes too, or Qt's feature checks lose them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZNT_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${ZNT_MINGW_TRIPLET} ${ZNT_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
