# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Install rules and the packages made by `cmake --build build --target package`: a Debian
# package for this machine's architecture and one for each other of platform/linux/linux.cmake,
# and, which every build makes, an archive for DOS, the FreeDOS package TIERFIX.ZIP and, when
# the 32-bit tierfix.exe is built, an archive for Windows. Included by the top-level
# CMakeLists.txt once every program's target exists. The Debian copyright file is written by
# debian_copyright.cmake, the target `release` set up by release_target.cmake.
#
# Install components:
#   tierfix         bin/tierfix and share/tierfix/TIERFIX.COM: the Debian package and an install
#   manual          share/man/man1/tierfix.1 as written: an install
#   other_programs  share/tierfix/tierfix.exe and tierfix.html where they are built: an install
#   debian          the manual page compressed, copyright and changelog: the Debian package only

set(TIERFIX_VERSION ${PROJECT_VERSION})
set(TIERFIX_MAINTAINER "TIERFIX developers <tierfix@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

# A build for another processor (platform/linux/linux.cmake) builds no TIERFIX.COM of its own: its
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
include(${PACKAGING_DIR}/debian_copyright.cmake)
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

# A build for another processor names its architecture (platform/linux/linux.cmake).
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
# The sources whose code the static program holds (platform/linux/musl.cmake): none of their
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

include(${PACKAGING_DIR}/release_target.cmake)
