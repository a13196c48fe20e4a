# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# What the toolchain files of this folder share: cross-compiling for CMAKE_SYSTEM_NAME with
# Debian's cross compiler of the GNU triplet CROSS_TRIPLET, whose libraries and headers lie
# in /usr/CROSS_TRIPLET. Each file is named after its triplet.
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
if(CMAKE_SYSTEM_NAME STREQUAL Windows)
  set(CMAKE_RC_COMPILER ${CROSS_TRIPLET}-windres)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
