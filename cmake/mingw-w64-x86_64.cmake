# CMake toolchain for 64-bit Windows, built on Debian with MinGW-w64 (posix thread model, so
# std::thread and friends work). Used by scripts/windows-sdk.sh to build the Windows SDK
# (zlib, libzip, qtbase) and by the project's own Windows build:
#
#   cmake -S . -B build-windows \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#       -DCMAKE_PREFIX_PATH="<sdk>/qtbase-6.4.2;<sdk>/libzip-1.7.3;<sdk>/zlib-1.2.13.dfsg" \
#       -DQT_HOST_PATH=/usr
#
# Libraries, headers, CMake packages and pkg-config files are looked up only in the MinGW
# sysroot and in the prefixes given by CMAKE_PREFIX_PATH, never in the Linux system's own.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENDAL_MINGW_TRIPLET x86_64-w64-mingw32)
set(QUENDAL_MINGW_SYSROOT /usr/${QUENDAL_MINGW_TRIPLET})

set(CMAKE_C_COMPILER ${QUENDAL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENDAL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENDAL_MINGW_TRIPLET}-windres)
# ar, ranlib, strip, objdump: CMake derives their x86_64-w64-mingw32- names from the compiler's.

# The SDK prefixes come from CMAKE_PREFIX_PATH, or from the QUENDAL_WINDOWS_SDK_PREFIXES
# environment variable (colon-separated) that the SDK's sdk.env sets. They join the find root
# path so that the ONLY modes below still find the SDK's packages.
if(DEFINED ENV{QUENDAL_WINDOWS_SDK_PREFIXES})
    string(REPLACE ":" ";" _quendal_env_prefixes "$ENV{QUENDAL_WINDOWS_SDK_PREFIXES}")
    list(APPEND CMAKE_PREFIX_PATH ${_quendal_env_prefixes})
    list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
endif()
set(_quendal_sdk_prefixes ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH ${QUENDAL_MINGW_SYSROOT} ${_quendal_sdk_prefixes})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)

# Build tools run on the Linux host; what gets linked comes from the Windows side only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not answer with the host's .pc files: point it at the SDK prefixes only,
# unless the caller has chosen a pkg-config path already.
if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
    set(_quendal_pc_dirs "")
    foreach(_quendal_prefix IN LISTS _quendal_sdk_prefixes)
        list(APPEND _quendal_pc_dirs ${_quendal_prefix}/lib/pkgconfig ${_quendal_prefix}/share/pkgconfig)
    endforeach()
    string(REPLACE ";" ":" _quendal_pc_dirs "${_quendal_pc_dirs}")
    set(ENV{PKG_CONFIG_LIBDIR} "${_quendal_pc_dirs}")
    unset(ENV{PKG_CONFIG_PATH})
endif()
