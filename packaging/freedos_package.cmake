# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Makes the FreeDOS package TIERFIX.ZIP, laid out as FreeDOS's package tools install it into
# the DOS folder: APPINFO\TIERFIX.LSM describes it, BIN\ holds the program, DOC\TIERFIX\ the
# instructions and the licence, SOURCE\TIERFIX\SOURCES.ZIP the source tree (the files that
# git tracks; outside a checkout, every file but the builds'). Info-ZIP's zip with -k, as
# FreeDOS asks: Deflate, DOS names and attributes.
#
# Two makings from the same files give the same bytes: every entry is dated
# SOURCE_DATE_EPOCH (else the last commit's time, else now) in UTC, as zip stores local
# times; the entries stand in the order of their names; the files' modes are set here rather
# than left to the umask; and -X keeps out the extra fields (owners, exact times).
#
# Run by the build through the settings that packaging.cmake writes, any of which -D can
# override:
#   cmake [-DOUTPUT=TIERFIX.ZIP] [-DWORK=folder] [-DPRIMARY_SITE=url] -P build/packaging/freedos_package.cmake

# The policies of the project's CMake: among them, a recursive glob follows no links.
cmake_minimum_required(VERSION 3.20)

include(${PACKAGING_DIR}/archive_steps.cmake)

# The source files, by their names relative to the source tree.
set(sources "")
set(listed FALSE)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -c core.quotepath=off -C ${SOURCE_DIR} ls-files
    OUTPUT_VARIABLE sources RESULT_VARIABLE status ERROR_QUIET)
  # A tree inside another project's checkout, which does not track it, is no checkout of its own.
  if(status EQUAL 0 AND sources)
    set(listed TRUE)
    if(sources MATCHES "(^|\n)\"" OR sources MATCHES ";")
      message(FATAL_ERROR "git names a source file with a quote, a line end or a semicolon, "
                          "which the list of the package's sources cannot hold")
    endif()
    string(REGEX REPLACE "\n$" "" sources "${sources}")
    string(REPLACE "\n" ";" sources "${sources}")
  endif()
endif()
if(NOT listed)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false ${SOURCE_DIR}/*)
  # What .gitignore leaves out, and this build wherever it is.
  list(FILTER sources EXCLUDE REGEX "^(\\.git|\\.tools|build[^/]*)(/|$)|(^|/)__pycache__/")
  file(RELATIVE_PATH build_dir ${SOURCE_DIR} ${BINARY_DIR})
  set(kept "")
  foreach(name IN LISTS sources)
    string(FIND "${name}" "${build_dir}/" at)
    if(NOT at EQUAL 0)
      list(APPEND kept ${name})
    endif()
  endforeach()
  set(sources ${kept})
endif()
set(files "")
foreach(name IN LISTS sources)
  # A file that git still lists after it was deleted, a link, a submodule: not a file here.
  if(EXISTS ${SOURCE_DIR}/${name} AND NOT IS_SYMLINK ${SOURCE_DIR}/${name}
     AND NOT IS_DIRECTORY ${SOURCE_DIR}/${name})
    list(APPEND files ${name})
  endif()
endforeach()
list(SORT files)

file(REMOVE_RECURSE ${WORK})
set(tree ${WORK}/TIERFIX)
file(MAKE_DIRECTORY ${tree}/APPINFO ${tree}/BIN ${tree}/DOC/TIERFIX ${tree}/SOURCE/TIERFIX ${WORK}/sources)
run(${CMAKE_COMMAND} -DSOURCE=${PACKAGING_DIR}/TIERFIX.LSM -DOUTPUT=${tree}/APPINFO/TIERFIX.LSM
    -DVERSION=${VERSION} -DMAINTAINER=${MAINTAINER} -DPRIMARY_SITE=${PRIMARY_SITE}
    -P ${PACKAGING_DIR}/archive_text.cmake)
file(COPY ${COM_FILE} DESTINATION ${tree}/BIN)
file(COPY ${TIERFIX_TXT} ${LICENSE_TXT} ${NOTICES_TXT} DESTINATION ${tree}/DOC/TIERFIX)

set(copies "")
foreach(name IN LISTS files)
  get_filename_component(folder ${name} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${name} DESTINATION ${WORK}/sources/${folder})
  list(APPEND copies ${WORK}/sources/${name})
endforeach()
string(REPLACE ";" "\n" list_text "${files}")
file(WRITE ${WORK}/sources.lst "${list_text}\n")
# A program keeps its execute bits (git keeps only those); write access for the owner alone.
run(chmod -R u=rwX,go=rX ${WORK}/sources)
run(touch -d @${epoch} ${copies})
run(${CMAKE_COMMAND} -E chdir ${WORK}/sources ${CMAKE_COMMAND} -E env TZ=UTC0
    ${ZIP_PROGRAM} -q -9 -X -D -@ ${tree}/SOURCE/TIERFIX/SOURCES.ZIP INPUT_FILE ${WORK}/sources.lst)

# Each folder before its files, the folders' own entries included.
set(entries APPINFO APPINFO/TIERFIX.LSM BIN BIN/TIERFIX.COM DOC DOC/TIERFIX
    DOC/TIERFIX/LICENSE.TXT DOC/TIERFIX/NOTICES.TXT DOC/TIERFIX/TIERFIX.TXT SOURCE SOURCE/TIERFIX
    SOURCE/TIERFIX/SOURCES.ZIP)
run(chmod -R u=rwX,go=rX ${tree})
set(paths "")
foreach(entry IN LISTS entries)
  list(APPEND paths ${tree}/${entry})
endforeach()
run(touch -d @${epoch} ${paths})
run(${CMAKE_COMMAND} -E chdir ${tree} ${CMAKE_COMMAND} -E env TZ=UTC0
    ${ZIP_PROGRAM} -q -9 -k -X ${WORK}/TIERFIX.ZIP ${entries})
# Rewritten only when it changed, so that what depends on it is not made again.
run(${CMAKE_COMMAND} -E copy_if_different ${WORK}/TIERFIX.ZIP ${OUTPUT})
