# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Cross-compiling the Linux program for 32-bit ARM, Debian's armel (Debian's
# g++-arm-linux-gnueabi): ARMv5TE code, which runs on every Raspberry Pi, the ARMv6 of a Pi 1
# or Zero too. Static, the program does not care whether the system's float ABI is armel's
# or armhf's, so the same program goes into both packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(CROSS_TRIPLET arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
