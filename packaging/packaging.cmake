# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Install rules and the packages made by `cmake --build build --target package`: a Debian
# package for this machine's architecture and one for each other of platform/host/host.cmake,
# and, which every build makes, an archive for DOS, the FreeDOS package TIERFIX.ZIP and, when
# the 32-bit tierfix.exe is built, an archive for Windows. Included by the top-level
# CMakeLists.txt once every program's target exists.
#
# Install components:
#   tierfix         bin/tierfix and share/tierfix/TIERFIX.COM: the Debian package and an install
#   manual          share/man/man1/tierfix.1 as written: an install
#   other_programs  share/tierfix/tierfix.exe and tierfix.html where they are built: an install
#   debian          the manual page compressed, copyright and changelog: the Debian package only

set(TIERFIX_VERSION 1.0.0)
set(TIERFIX_MAINTAINER "TIERFIX developers <tierfix@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

# A build for another processor (platform/host/host.cmake) builds no TIERFIX.COM of its own: its
# Debian package holds the one of the main build.
set(TIERFIX_PACKAGED_COM "" CACHE FILEPATH "TIERFIX.COM for the Debian package of a build that does not build it")
set(PACKAGED_COM ${TIERFIX_PACKAGED_COM})
if(TARGET tierfix_com)
  set(PACKAGED_COM ${COM_FILE})
endif()

install(TARGETS tierfix RUNTIME DESTINATION bin COMPONENT tierfix)
install(FILES ${PACKAGING_DIR}/tierfix.1 DESTINATION share/man/man1 COMPONENT manual)
if(PACKAGED_COM)
  install(FILES ${PACKAGED_COM} DESTINATION share/tierfix COMPONENT tierfix)
endif()
# The 32-bit tierfix.exe, which runs on every Windows from XP SP3 on (the 64-bit one only on
# x64 Windows), is the Windows program shipped.
if(TARGET tierfix_exe32)
  install(FILES ${TIERFIX_EXE32} DESTINATION share/tierfix COMPONENT other_programs)
endif()
if(TARGET tierfix_html)
  install(FILES ${CMAKE_BINARY_DIR}/tierfix.html DESTINATION share/tierfix COMPONENT other_programs)
endif()

# Debian wants the manual page and the changelog compressed at the highest level, with no
# name or time stamp in the header, so that a rebuild gives the same bytes.
set(DEBIAN_DOCS ${PACKAGING_BINARY_DIR}/tierfix.1.gz ${PACKAGING_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${DEBIAN_DOCS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PACKAGING_DIR}/tierfix.1 ${PACKAGING_DIR}/changelog
          ${PACKAGING_BINARY_DIR}
  COMMAND gzip -9nf ${PACKAGING_BINARY_DIR}/tierfix.1 ${PACKAGING_BINARY_DIR}/changelog
  DEPENDS ${PACKAGING_DIR}/tierfix.1 ${PACKAGING_DIR}/changelog
  VERBATIM
  COMMENT "Compressing the manual page and the changelog for the Debian package")
add_custom_target(tierfix_debian_docs ALL DEPENDS ${DEBIAN_DOCS})
install(FILES ${PACKAGING_BINARY_DIR}/tierfix.1.gz
  DESTINATION share/man/man1 COMPONENT debian EXCLUDE_FROM_ALL)
# The copyright file names the C library the program holds (platform/host/musl.cmake), the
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
if(TIERFIX_LIBC STREQUAL "musl" AND TIERFIX_MUSL_TRIPLET MATCHES "^aarch64-")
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
install(FILES ${PACKAGING_BINARY_DIR}/changelog.gz ${PACKAGING_BINARY_DIR}/copyright
  DESTINATION share/doc/tierfix COMPONENT debian EXCLUDE_FROM_ALL)
# The program is static on purpose (see docs/building.md), which lintian takes for a mistake.
install(FILES ${PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides
  RENAME tierfix COMPONENT debian EXCLUDE_FROM_ALL)

# The archives' read-me texts as DOS and Windows show them: CR LF line ends. The texts are
# plain ASCII (a part of code page 437) in lines that fit an 80-column screen, which
# archive_text.cmake makes sure of.
function(tierfix_archive_text source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output}
            -DVERSION=${TIERFIX_VERSION} -DMAINTAINER=${TIERFIX_MAINTAINER}
            -P ${PACKAGING_DIR}/archive_text.cmake
    DEPENDS ${source} ${PACKAGING_DIR}/archive_text.cmake
    VERBATIM
    COMMENT "Writing ${output}")
endfunction()

# The MIT licence asks that its text go with every copy: each archive holds it as LICENSE.TXT.
set(LICENSE_TEXT ${PACKAGING_BINARY_DIR}/LICENSE.TXT)
if(TARGET tierfix_com OR TARGET tierfix_exe32)
  tierfix_archive_text(${CMAKE_SOURCE_DIR}/LICENSE ${LICENSE_TEXT})
  add_custom_target(tierfix_license_text ALL DEPENDS ${LICENSE_TEXT})
endif()

if(TARGET tierfix_com)
  tierfix_archive_text(${PACKAGING_DIR}/TIERFIX.TXT ${PACKAGING_BINARY_DIR}/TIERFIX.TXT)
  # The notices of the code each program's link takes (the package test reads the maps).
  set(DOS_NOTICES ${PACKAGING_BINARY_DIR}/dos/NOTICES.TXT)
  tierfix_archive_text(${PACKAGING_DIR}/NOTICES-DOS.TXT ${DOS_NOTICES})
  add_custom_target(tierfix_dos_text ALL DEPENDS ${PACKAGING_BINARY_DIR}/TIERFIX.TXT ${DOS_NOTICES})
endif()

# Writes `script`, which runs packaging/`maker` with this build's settings: each NAME that
# follows takes the value of ${PREFIX}NAME unless -D gives it another. The build runs the
# script; the package test runs it too, with other times, zones and folders.
function(tierfix_archive_script script maker prefix)
  set(settings "# This build's settings of packaging/${maker}, written by packaging.cmake.\n")
  foreach(name ${ARGN})
    string(APPEND settings "if(NOT DEFINED ${name})\n  set(${name} [==[${${prefix}${name}}]==])\nendif()\n")
  endforeach()
  string(APPEND settings "include([==[${PACKAGING_DIR}/${maker}]==])\n")
  set(written "")
  if(EXISTS ${script})
    file(READ ${script} written)
  endif()
  if(NOT written STREQUAL settings)
    file(WRITE ${script} "${settings}")
  endif()
endfunction()

find_program(ZIP_PROGRAM zip)
find_program(GIT_PROGRAM git)
if(NOT GIT_PROGRAM)
  set(GIT_PROGRAM "")
endif()

# The FreeDOS package TIERFIX.ZIP (freedos_package.cmake), made by the build so that the
# FreeDOS tests can boot it. It holds the source tree, which the build does not follow file
# by file, so it is made at each build and rewritten only when it changed.
set(TIERFIX_PRIMARY_SITE "" CACHE STRING
    "Where the FreeDOS package can be downloaded: the Primary-site of its description (none when empty)")
if(TARGET tierfix_com)
  if(NOT ZIP_PROGRAM)
    tierfix_skip_program("the FreeDOS package" "zip")
  else()
    set(FREEDOS_PACKAGE ${CMAKE_BINARY_DIR}/TIERFIX.ZIP)
    set(FREEDOS_SCRIPT ${PACKAGING_BINARY_DIR}/freedos_package.cmake)
    # The build's settings for the script; the package test makes the package with them too.
    set(FREEDOS_OUTPUT ${FREEDOS_PACKAGE})
    set(FREEDOS_WORK ${PACKAGING_BINARY_DIR}/freedos)
    set(FREEDOS_SOURCE_DIR ${CMAKE_SOURCE_DIR})
    set(FREEDOS_BINARY_DIR ${CMAKE_BINARY_DIR})
    set(FREEDOS_PACKAGING_DIR ${PACKAGING_DIR})
    set(FREEDOS_COM_FILE ${COM_FILE})
    set(FREEDOS_TIERFIX_TXT ${PACKAGING_BINARY_DIR}/TIERFIX.TXT)
    set(FREEDOS_LICENSE_TXT ${LICENSE_TEXT})
    set(FREEDOS_NOTICES_TXT ${DOS_NOTICES})
    set(FREEDOS_VERSION ${TIERFIX_VERSION})
    set(FREEDOS_MAINTAINER ${TIERFIX_MAINTAINER})
    set(FREEDOS_PRIMARY_SITE ${TIERFIX_PRIMARY_SITE})
    set(FREEDOS_ZIP_PROGRAM ${ZIP_PROGRAM})
    set(FREEDOS_GIT_PROGRAM ${GIT_PROGRAM})
    tierfix_archive_script(${FREEDOS_SCRIPT} freedos_package.cmake FREEDOS_ OUTPUT WORK SOURCE_DIR
      BINARY_DIR PACKAGING_DIR COM_FILE TIERFIX_TXT LICENSE_TXT NOTICES_TXT VERSION MAINTAINER PRIMARY_SITE
      ZIP_PROGRAM GIT_PROGRAM)
    add_custom_target(tierfix_freedos_package ALL
      COMMAND ${CMAKE_COMMAND} -P ${FREEDOS_SCRIPT}
      BYPRODUCTS ${FREEDOS_PACKAGE}
      VERBATIM
      COMMENT "Making the FreeDOS package ${FREEDOS_PACKAGE}")
    # Those make the texts and TIERFIX.COM; this target only waits for them.
    add_dependencies(tierfix_freedos_package tierfix_dos_text tierfix_license_text tierfix_com)
  endif()
endif()

if(TARGET tierfix_exe32)
  tierfix_archive_text(${PACKAGING_DIR}/README.TXT ${PACKAGING_BINARY_DIR}/README.TXT)
  set(WINDOWS_NOTICES ${PACKAGING_BINARY_DIR}/windows/NOTICES.TXT)
  tierfix_archive_text(${PACKAGING_DIR}/NOTICES-WINDOWS.TXT ${WINDOWS_NOTICES})
  add_custom_target(tierfix_windows_text ALL DEPENDS ${PACKAGING_BINARY_DIR}/README.TXT ${WINDOWS_NOTICES})
endif()

# The DOS and the Windows archive (program_archive.cmake), made by every build like TIERFIX.ZIP,
# since their dates follow the last commit. The DOS one has a DOS name (8.3), which DOS can
# save and unpack as it is: TIERF and the version's digits.
string(REPLACE "." "" version_digits ${TIERFIX_VERSION})
set(DOS_ARCHIVE_NAME TIERF${version_digits}.ZIP)
if(NOT DOS_ARCHIVE_NAME MATCHES "^[A-Z0-9]+\\.ZIP$" OR version_digits MATCHES "....")
  message(FATAL_ERROR "the DOS archive's name ${DOS_ARCHIVE_NAME} is no DOS name")
endif()
set(WINDOWS_ARCHIVE_NAME tierfix-${TIERFIX_VERSION}-windows.zip)
# tierfix_program_archive(TARGET NAME DOS_NAMES FILES... DEPENDS TARGETS...): adds the archive
# to TIERFIX_ARCHIVES.
function(tierfix_program_archive target name dos_names)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FILES;DEPENDS")
  set(ARCHIVE_OUTPUT ${CMAKE_BINARY_DIR}/${name})
  set(ARCHIVE_WORK ${PACKAGING_BINARY_DIR}/${target})
  set(ARCHIVE_FILES ${arg_FILES})
  set(ARCHIVE_DOS_NAMES ${dos_names})
  set(ARCHIVE_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  set(ARCHIVE_ZIP_PROGRAM ${ZIP_PROGRAM})
  set(ARCHIVE_GIT_PROGRAM ${GIT_PROGRAM})
  set(script ${PACKAGING_BINARY_DIR}/${target}.cmake)
  tierfix_archive_script(${script} program_archive.cmake ARCHIVE_ OUTPUT WORK FILES DOS_NAMES
    SOURCE_DIR ZIP_PROGRAM GIT_PROGRAM)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -P ${script}
    BYPRODUCTS ${ARCHIVE_OUTPUT}
    VERBATIM
    COMMENT "Making the archive ${ARCHIVE_OUTPUT}")
  add_dependencies(${target} ${arg_DEPENDS})
  set(TIERFIX_ARCHIVES ${TIERFIX_ARCHIVES} ${ARCHIVE_OUTPUT} PARENT_SCOPE)
endfunction()

set(TIERFIX_ARCHIVES)
if(ZIP_PROGRAM)
  if(TARGET tierfix_com)
    tierfix_program_archive(tierfix_dos_archive ${DOS_ARCHIVE_NAME} ON
      FILES ${COM_FILE} ${PACKAGING_BINARY_DIR}/TIERFIX.TXT ${LICENSE_TEXT} ${DOS_NOTICES}
      DEPENDS tierfix_com tierfix_dos_text tierfix_license_text)
  endif()
  if(TARGET tierfix_exe32)
    tierfix_program_archive(tierfix_windows_archive ${WINDOWS_ARCHIVE_NAME} OFF
      FILES ${TIERFIX_EXE32} ${PACKAGING_BINARY_DIR}/README.TXT ${LICENSE_TEXT} ${WINDOWS_NOTICES}
      DEPENDS tierfix_exe32 tierfix_windows_text tierfix_license_text)
  endif()
elseif(TARGET tierfix_com OR TARGET tierfix_exe32)
  tierfix_skip_program("the DOS and Windows archives" "zip")
endif()
if(FREEDOS_PACKAGE)
  list(APPEND TIERFIX_ARCHIVES ${FREEDOS_PACKAGE})
endif()

# --- CPack: the Debian packages; the archives above are put beside them.
# The folders' modes, which install would take from the umask (0775 under umask 002).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# A build for another processor names its architecture (platform/host/host.cmake).
if(NOT TIERFIX_DEB_ARCHITECTURE)
  find_program(DPKG_PROGRAM dpkg)
  if(DPKG_PROGRAM)
    execute_process(COMMAND ${DPKG_PROGRAM} --print-architecture
      OUTPUT_VARIABLE TIERFIX_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(TIERFIX_DEB_ARCHITECTURE amd64)
  endif()
endif()

set(CPACK_PACKAGE_NAME tierfix)
set(CPACK_PACKAGE_VERSION ${TIERFIX_VERSION})
set(CPACK_PACKAGE_VENDOR "TIERFIX developers")
set(CPACK_PACKAGE_CONTACT "${TIERFIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set the level stored in a ROVAKE save file")
set(CPACK_STRIP_FILES ON)
# DOS names have at most eight characters: the archives hold their files at the top.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_GENERATOR DEB)
# One package of the program, TIERFIX.COM and the Debian documents.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL tierfix debian)

set(CPACK_DEBIAN_PACKAGE_NAME tierfix)
set(CPACK_DEBIAN_FILE_NAME tierfix_${TIERFIX_VERSION}_${TIERFIX_DEB_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TIERFIX_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIERFIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The sources whose code the static program holds (platform/host/musl.cmake): none of their
# licences asks for its source to be kept beside the package (the copyright file says why),
# so they go into Static-Built-Using, not Built-Using. CPack has no setting for the field: it
# follows Source's value on a line of its own.
if(TIERFIX_STATIC_BUILT_USING)
  set(CPACK_DEBIAN_PACKAGE_SOURCE "tierfix\nStatic-Built-Using: ${TIERFIX_STATIC_BUILT_USING}")
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary on the first line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TIERFIX changes the level word stored at byte 103 of a ROVAKE save file
(a .GAM file) to a level from 1 to 69, and changes no other byte of it.
.
The package holds the Linux program tierfix, a static executable, and the
DOS program TIERFIX.COM for use in an emulator such as DOSBox.")

# The Debian packages of the other architectures and the FreeDOS package.
set(CPACK_POST_BUILD_SCRIPTS ${PACKAGING_DIR}/other_packages.cmake)
set(CPACK_TIERFIX_CPACK ${CMAKE_CPACK_COMMAND})
# DEB_ARCHITECTURE=SUB_BUILD for each package of another architecture: the 32-bit ARM
# program goes into the armel and the armhf package.
set(CPACK_TIERFIX_ARCH_PACKAGES)
foreach(arch ${TIERFIX_ARCHES})
  foreach(deb ${TIERFIX_ARCH_${arch}_DEBS})
    list(APPEND CPACK_TIERFIX_ARCH_PACKAGES ${deb}=${TIERFIX_ARCH_${arch}_BUILD})
  endforeach()
endforeach()
set(CPACK_TIERFIX_ARCHIVES ${TIERFIX_ARCHIVES})
set(CPACK_TIERFIX_FREEDOS_PACKAGE ${FREEDOS_PACKAGE})
set(CPACK_TIERFIX_FREEDOS_SCRIPT ${FREEDOS_SCRIPT})
set(CPACK_TIERFIX_PRIMARY_SITE ${TIERFIX_PRIMARY_SITE})
set(CPACK_TIERFIX_DOS_ARCHIVE ${DOS_ARCHIVE_NAME})
set(CPACK_TIERFIX_DOS_ARCHIVE_SCRIPT ${PACKAGING_BINARY_DIR}/tierfix_dos_archive.cmake)
set(CPACK_TIERFIX_WINDOWS_ARCHIVE_SCRIPT ${PACKAGING_BINARY_DIR}/tierfix_windows_archive.cmake)

include(CPack)

# --- The release: `cmake --build build --target release` makes build/release/ (release.cmake).
set(RELEASE_OUTPUT ${CMAKE_BINARY_DIR}/release)
set(RELEASE_WORK ${PACKAGING_BINARY_DIR}/release)
set(RELEASE_CPACK_PROGRAM ${CMAKE_CPACK_COMMAND})
set(RELEASE_CPACK_CONFIG ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set(RELEASE_ARCHIVE_SCRIPTS)
foreach(target tierfix_dos_archive tierfix_windows_archive)
  if(TARGET ${target})
    list(APPEND RELEASE_ARCHIVE_SCRIPTS ${PACKAGING_BINARY_DIR}/${target}.cmake)
  endif()
endforeach()
if(FREEDOS_SCRIPT)
  list(APPEND RELEASE_ARCHIVE_SCRIPTS ${FREEDOS_SCRIPT})
endif()
set(RELEASE_PAGES)
if(TARGET tierfix_html)
  set(RELEASE_PAGES ${CMAKE_BINARY_DIR}/tierfix.html)
endif()
set(RELEASE_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(RELEASE_GIT_PROGRAM ${GIT_PROGRAM})
set(RELEASE_SCRIPT ${PACKAGING_BINARY_DIR}/release.cmake)
tierfix_archive_script(${RELEASE_SCRIPT} release.cmake RELEASE_ OUTPUT WORK CPACK_PROGRAM CPACK_CONFIG
  ARCHIVE_SCRIPTS PAGES SOURCE_DIR GIT_PROGRAM)
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -P ${RELEASE_SCRIPT}
  VERBATIM
  COMMENT "Making the release in ${RELEASE_OUTPUT}")
# Every program and archive first, as the package target has them.
add_dependencies(release tierfix)
foreach(arch ${TIERFIX_ARCHES})
  add_dependencies(release tierfix_${arch})
endforeach()
foreach(target tierfix_com tierfix_exe32 tierfix_html tierfix_dos_archive tierfix_windows_archive
               tierfix_freedos_package tierfix_debian_docs)
  if(TARGET ${target})
    add_dependencies(release ${target})
  endif()
endforeach()
