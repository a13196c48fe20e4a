# Install rules and the packages made by `cmake --build build --target package`: a Debian
# package for this machine's architecture and one for each of arches/arches.cmake, an
# archive for DOS, the FreeDOS package and, when the 32-bit tierfix.exe is built, an archive
# for Windows. Included by the top-level CMakeLists.txt once every program's target exists.
#
# Install components:
#   tierfix         bin/tierfix and share/tierfix/TIERFIX.COM: the Debian package and an install
#   manual          share/man/man1/tierfix.1 as written: an install
#   other_programs  share/tierfix/tierfix.exe and tierfix.html where they are built: an install
#   debian          the manual page compressed, copyright and changelog: the Debian package only
#   dos, windows    the archives' files at their top level: those archives only

set(TIERFIX_VERSION 1.0.0)
set(TIERFIX_MAINTAINER "TIERFIX developers <tierfix@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

# A build for another processor (arches/arches.cmake) builds no TIERFIX.COM of its own: its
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
# The copyright file names the C library the program holds (platform/host/musl.cmake) and
# the maintainer's address.
set(MAINTAINER "${TIERFIX_MAINTAINER}")
if(TIERFIX_LIBC STREQUAL "musl")
  set(C_LIBRARY musl)
  set(C_LIBRARY_COPYRIGHT " 2005-2020 Rich Felker and the other contributors to musl (musl)")
  set(C_LIBRARY_LICENSE MIT)
  set(C_LIBRARY_LICENSE_PARAGRAPH "")
else()
  set(C_LIBRARY glibc)
  set(C_LIBRARY_COPYRIGHT " 1991-2023 Free Software Foundation, Inc. (glibc)")
  set(C_LIBRARY_LICENSE LGPL-2.1+)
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
configure_file(${PACKAGING_DIR}/copyright ${PACKAGING_BINARY_DIR}/copyright @ONLY)
install(FILES ${PACKAGING_BINARY_DIR}/changelog.gz ${PACKAGING_BINARY_DIR}/copyright
  DESTINATION share/doc/tierfix COMPONENT debian EXCLUDE_FROM_ALL)
# The program is static on purpose (see README), which lintian takes for a mistake.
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

if(TARGET tierfix_com)
  tierfix_archive_text(${PACKAGING_DIR}/TIERFIX.TXT ${PACKAGING_BINARY_DIR}/TIERFIX.TXT)
  add_custom_target(tierfix_dos_text ALL DEPENDS ${PACKAGING_BINARY_DIR}/TIERFIX.TXT)
  install(FILES ${COM_FILE} ${PACKAGING_BINARY_DIR}/TIERFIX.TXT
    DESTINATION . COMPONENT dos EXCLUDE_FROM_ALL)
endif()

# The FreeDOS package, laid out as FreeDOS's package tools install it into the DOS folder:
# APPINFO\TIERFIX.LSM describes it, BIN\ holds the program, DOC\TIERFIX\ the instructions.
# Info-ZIP's zip with -k, as FreeDOS asks: Deflate, DOS names and attributes. Made by the
# build, so that the FreeDOS tests can boot it.
if(TARGET tierfix_com)
  find_program(ZIP_PROGRAM zip)
  if(NOT ZIP_PROGRAM)
    tierfix_skip_program("the FreeDOS package" "zip")
  else()
    tierfix_archive_text(${PACKAGING_DIR}/TIERFIX.LSM ${PACKAGING_BINARY_DIR}/TIERFIX.LSM)
    set(FREEDOS_PACKAGE ${CMAKE_BINARY_DIR}/tierfix-${TIERFIX_VERSION}-freedos.zip)
    set(tree ${PACKAGING_BINARY_DIR}/freedos)
    add_custom_command(OUTPUT ${FREEDOS_PACKAGE}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${tree} ${FREEDOS_PACKAGE}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${tree}/APPINFO ${tree}/BIN ${tree}/DOC/TIERFIX
      COMMAND ${CMAKE_COMMAND} -E copy ${PACKAGING_BINARY_DIR}/TIERFIX.LSM ${tree}/APPINFO
      COMMAND ${CMAKE_COMMAND} -E copy ${COM_FILE} ${tree}/BIN
      COMMAND ${CMAKE_COMMAND} -E copy ${PACKAGING_BINARY_DIR}/TIERFIX.TXT ${tree}/DOC/TIERFIX
      COMMAND ${CMAKE_COMMAND} -E chdir ${tree} ${ZIP_PROGRAM} -q -9 -r -k -X ${FREEDOS_PACKAGE} APPINFO BIN DOC
      DEPENDS ${PACKAGING_BINARY_DIR}/TIERFIX.LSM ${PACKAGING_BINARY_DIR}/TIERFIX.TXT ${COM_FILE}
      VERBATIM
      COMMENT "Making the FreeDOS package ${FREEDOS_PACKAGE}")
    add_custom_target(tierfix_freedos_package ALL DEPENDS ${FREEDOS_PACKAGE})
    # Those two make TIERFIX.TXT and TIERFIX.COM; this target only waits for them.
    add_dependencies(tierfix_freedos_package tierfix_dos_text tierfix_com)
  endif()
endif()

if(TARGET tierfix_exe32)
  tierfix_archive_text(${PACKAGING_DIR}/README.TXT ${PACKAGING_BINARY_DIR}/README.TXT)
  add_custom_target(tierfix_windows_text ALL DEPENDS ${PACKAGING_BINARY_DIR}/README.TXT)
  install(FILES ${TIERFIX_EXE32} ${PACKAGING_BINARY_DIR}/README.TXT
    DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL)
endif()

# --- CPack. Each generator picks its components in package_components.cmake.
set(TIERFIX_ARCHIVE_COMPONENTS)
if(TARGET tierfix_com)
  list(APPEND TIERFIX_ARCHIVE_COMPONENTS dos)
endif()
if(TARGET tierfix_exe32)
  list(APPEND TIERFIX_ARCHIVE_COMPONENTS windows)
endif()

# A build for another processor names its architecture (arches/arches.cmake).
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
if(TIERFIX_ARCHIVE_COMPONENTS)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PACKAGING_DIR}/package_components.cmake)
set(CPACK_COMPONENTS_ALL tierfix debian ${TIERFIX_ARCHIVE_COMPONENTS})
set(CPACK_TIERFIX_ARCHIVE_COMPONENTS ${TIERFIX_ARCHIVE_COMPONENTS})

set(CPACK_DEBIAN_PACKAGE_NAME tierfix)
set(CPACK_DEBIAN_FILE_NAME tierfix_${TIERFIX_VERSION}_${TIERFIX_DEB_ARCHITECTURE}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TIERFIX_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIERFIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The sources whose code the static program holds (platform/host/musl.cmake). CPack has no
# setting for Built-Using: the field follows Source's value on a line of its own.
if(TIERFIX_BUILT_USING)
  set(CPACK_DEBIAN_PACKAGE_SOURCE "tierfix\nBuilt-Using: ${TIERFIX_BUILT_USING}")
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
set(CPACK_TIERFIX_FREEDOS_PACKAGE ${FREEDOS_PACKAGE})

set(CPACK_ARCHIVE_DOS_FILE_NAME tierfix-${TIERFIX_VERSION}-dos)
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME tierfix-${TIERFIX_VERSION}-windows)

include(CPack)
