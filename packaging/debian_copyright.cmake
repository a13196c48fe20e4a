# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Writes the Debian package's copyright file, PACKAGING_BINARY_DIR/copyright, from
# packaging/copyright for the program this build links. Included by packaging.cmake.

# The copyright file names the C library the program holds (platform/linux/musl.cmake), the
# code of other terms that musl has for some processors, and the maintainer's address. The
# package test holds it to the objects of the program's link map.
set(MAINTAINER "${TIERFIX_MAINTAINER}")
if(TIERFIX_LIBC STREQUAL "musl")
  set(C_LIBRARY musl)
  set(C_LIBRARY_COPYRIGHT " 2005-2020 Rich Felker and the other contributors to musl (musl)")
  set(C_LIBRARY_LICENSE MIT)
  set(C_LIBRARY_LICENSE_PARAGRAPH "")
  set(C_LIBRARY_OBJECTS "From musl: the members of libc.a, under MIT, and the start files
 Scrt1.o (or crt1.o), crti.o and crtn.o, which are in the public domain.")
else()
  set(C_LIBRARY glibc)
  set(C_LIBRARY_COPYRIGHT " 1991-2023 Free Software Foundation, Inc. (glibc)")
  set(C_LIBRARY_LICENSE LGPL-2.1+)
  set(C_LIBRARY_OBJECTS "From glibc: the members of libc.a and its start files.")
  set(C_LIBRARY_LICENSE_PARAGRAPH [[
License: LGPL-2.1+
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU Lesser General Public License as published by the
 Free Software Foundation; either version 2.1 of the License, or (at your
 option) any later version.
 .
 This library is distributed in the hope that it will be useful, but WITHOUT
 ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS
 FOR A PARTICULAR PURPOSE. See the GNU Lesser General Public License for more
 details.
 .
 On Debian systems, the complete text of the GNU Lesser General Public License
 version 2.1 can be found in "/usr/share/common-licenses/LGPL-2.1".

]])
endif()
set(ARCH_COPYRIGHT "")
set(ARCH_LICENSE "")
set(ARCH_COMMENT "")
set(ARCH_MIT_COMMENT "")
set(ARCH_LICENSE_PARAGRAPH "")
if(TIERFIX_LIBC STREQUAL "musl" AND TIERFIX_MUSL_TRIPLET MATCHES "^x86_64-")
  set(ARCH_COPYRIGHT " 2011-2012 Nicholas J. Kain (musl's thread and jump code for x86-64)\n")
  set(ARCH_COMMENT "\n libc.a's __set_thread_area.lo, __unmapself.lo, setjmp.lo and longjmp.lo\n are musl's for x86-64, by Nicholas J. Kain, under MIT.")
  set(ARCH_MIT_COMMENT ", with its thread and jump code for x86-64 by Nicholas J. Kain")
elseif(TIERFIX_LIBC STREQUAL "musl" AND TIERFIX_MUSL_TRIPLET MATCHES "^aarch64-")
  set(ARCH_COPYRIGHT " 2012-2018 Arm Limited (musl's memcpy and memset for 64-bit ARM)\n")
  set(ARCH_COMMENT "\n libc.a's memcpy.lo and memset.lo are musl's for 64-bit ARM, by Arm\n Limited, under MIT.")
  set(ARCH_MIT_COMMENT ", with its memcpy and memset for 64-bit ARM by Arm Limited")
elseif(TIERFIX_LIBC STREQUAL "musl" AND TIERFIX_MUSL_TRIPLET MATCHES "^arm")
  set(ARCH_COPYRIGHT " 2008 The Android Open Source Project (musl's memcpy for 32-bit ARM)\n")
  set(ARCH_LICENSE " and BSD-2-clause")
  set(ARCH_COMMENT "\n libc.a's memcpy.lo is musl's for 32-bit ARM, by The Android Open Source\n Project, under BSD-2-clause.")
  set(ARCH_LICENSE_PARAGRAPH [[
License: BSD-2-clause
 Copyright (C) 2008 The Android Open Source Project
 All rights reserved.
 .
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
  * Redistributions of source code must retain the above copyright
    notice, this list of conditions and the following disclaimer.
  * Redistributions in binary form must reproduce the above copyright
    notice, this list of conditions and the following disclaimer in
    the documentation and/or other materials provided with the
    distribution.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS
 "AS IS" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT
 LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS
 FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE
 COPYRIGHT OWNER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT,
 INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING,
 BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS
 OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED
 AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY,
 OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT
 OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF
 SUCH DAMAGE.

]])
endif()
configure_file(${PACKAGING_DIR}/copyright ${PACKAGING_BINARY_DIR}/copyright @ONLY)
