# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The target `release`: `cmake --build build --target release` makes build/release/
# (release.cmake). Included by packaging.cmake once the archives' targets exist.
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
