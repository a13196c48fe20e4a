# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Makes a release: every artifact of the build in one folder, OUTPUT, with SHA256SUMS:
# the Debian packages (CPack, and the other processors' through other_packages.cmake), the
# DOS, Windows and FreeDOS archives, and the page. Everything is dated SOURCE_DATE_EPOCH
# (archive_steps.cmake) and CPack runs under umask 022, since it gives the members of a
# Debian package's outer archive the modes its files got on disk.
#
# Run by the target `release` through the settings that packaging.cmake writes:
#   cmake --build build --target release      (makes build/release/)
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/archive_steps.cmake)

file(REMOVE_RECURSE ${OUTPUT} ${WORK})
file(MAKE_DIRECTORY ${OUTPUT} ${WORK})
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    sh -c "umask 022 && exec \"$0\" --config \"$1\" -B \"$2\"" ${CPACK_PROGRAM}
    ${CPACK_CONFIG} ${WORK}/packages)
file(GLOB debs ${WORK}/packages/*.deb)
file(COPY ${debs} DESTINATION ${OUTPUT})
foreach(script IN LISTS ARCHIVE_SCRIPTS)
  get_filename_component(name ${script} NAME_WE)
  # Each script's own OUTPUT names the archive: made again here, into the release.
  file(STRINGS ${script} output REGEX "set\\(OUTPUT ")
  string(REGEX REPLACE ".*\\[==\\[(.*)\\]==\\].*" "\\1" output "${output}")
  get_filename_component(archive ${output} NAME)
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${CMAKE_COMMAND}
      -DOUTPUT=${OUTPUT}/${archive} -DWORK=${WORK}/${name} -P ${script})
endforeach()
foreach(file IN LISTS PAGES)
  file(COPY ${file} DESTINATION ${OUTPUT})
endforeach()

file(GLOB artifacts RELATIVE ${OUTPUT} ${OUTPUT}/*)
list(SORT artifacts)
set(sums "")
foreach(name IN LISTS artifacts)
  file(SHA256 ${OUTPUT}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT}/SHA256SUMS "${sums}")
message(STATUS "The release in ${OUTPUT}:\n${sums}")
