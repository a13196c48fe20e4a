# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Makes the DOS or the Windows archive: FILES at the top level of the zip OUTPUT, with
# Info-ZIP's zip. With DOS_NAMES, -k as for FreeDOS's package: DOS names and attributes.
#
# Two makings from the same files give the same bytes, whatever the umask, time zone or
# folder: every entry is dated SOURCE_DATE_EPOCH (archive_steps.cmake) in UTC, as zip stores
# local times; the entries stand in the order of their names; the modes are set here; and -X
# keeps out the extra fields (owners, exact times).
#
# Run by the build through the settings that packaging.cmake writes, any of which -D can
# override:
#   cmake [-DOUTPUT=file.zip] [-DWORK=folder] -P build/packaging/dos_archive.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/archive_steps.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files)
set(names "")
foreach(path IN LISTS FILES)
  get_filename_component(name ${path} NAME)
  file(COPY ${path} DESTINATION ${WORK}/files)
  list(APPEND names ${name})
endforeach()
list(SORT names)
list(TRANSFORM names PREPEND ${WORK}/files/ OUTPUT_VARIABLE paths)
# The programs need no execute bit on DOS or Windows.
run(chmod 644 ${paths})
run(touch -d @${epoch} ${paths})
set(options -q -9 -X)
if(DOS_NAMES)
  list(APPEND options -k)
endif()
run(${CMAKE_COMMAND} -E chdir ${WORK}/files ${CMAKE_COMMAND} -E env TZ=UTC0
    ${ZIP_PROGRAM} ${options} ${WORK}/archive.zip ${names})
# Rewritten only when it changed, so that what depends on it is not made again.
run(${CMAKE_COMMAND} -E copy_if_different ${WORK}/archive.zip ${OUTPUT})
