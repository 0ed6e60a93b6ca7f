# The arm64 build from an x86-64 machine: Debian's cross compiler
# (crossbuild-essential-arm64) against an arm64 root that holds the same
# -dev packages (scripts/setup.sh --arch arm64 makes it and passes
# TOLVANE_SYSROOT). Qt's host tools (moc, rcc, uic) are this machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)

if(NOT TOLVANE_SYSROOT AND DEFINED ENV{TOLVANE_SYSROOT})
    set(TOLVANE_SYSROOT $ENV{TOLVANE_SYSROOT})
endif()
if(NOT TOLVANE_SYSROOT OR NOT EXISTS ${TOLVANE_SYSROOT}/usr/lib/${triple})
    message(FATAL_ERROR "TOLVANE_SYSROOT must name the arm64 root (scripts/setup.sh --arch arm64 makes it)")
endif()
set(TOLVANE_SYSROOT ${TOLVANE_SYSROOT} CACHE PATH "The arm64 root the build compiles against")
# try_compile projects see the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLVANE_SYSROOT)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_SYSROOT ${TOLVANE_SYSROOT})
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

set(CMAKE_FIND_ROOT_PATH ${TOLVANE_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${TOLVANE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} ${TOLVANE_SYSROOT}/usr/lib/${triple}/pkgconfig:${TOLVANE_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# The tests run through qemu-user with the root's libraries; the programs
# they start find the emulator through binfmt_misc and inherit the prefix.
# TOLVANE_EMULATED tells a test what the emulator cannot do as a board does.
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=${TOLVANE_SYSROOT} TOLVANE_EMULATED=qemu-user)
