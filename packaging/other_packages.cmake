# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Run by CPack once it has made this build's packages (CPACK_POST_BUILD_SCRIPTS): makes the
# Debian package of each other architecture with the CPack configuration of the sub-build
# that builds its program (platform/linux/linux.cmake), and puts those and the archives, which
# the build makes, beside this build's packages.
foreach(package ${CPACK_TIERFIX_ARCH_PACKAGES})
  string(REPLACE "=" ";" package ${package})
  list(GET package 0 arch)
  list(GET package 1 build)
  # Emptied first, so that a package of an earlier version cannot stand in for this one.
  set(folder ${build}/packages-${arch})
  file(REMOVE_RECURSE ${folder})
  execute_process(COMMAND ${CPACK_TIERFIX_CPACK} --config ${build}/CPackConfig.cmake -B ${folder}
      -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE=${arch}
      -D CPACK_DEBIAN_FILE_NAME=tierfix_${CPACK_PACKAGE_VERSION}_${arch}.deb
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "CPack failed in ${build}:\n${output}")
  endif()
  file(GLOB debs ${folder}/*.deb)
  file(COPY ${debs} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
  message(STATUS "Package: ${debs}")
endforeach()
if(CPACK_TIERFIX_ARCHIVES)
  file(COPY ${CPACK_TIERFIX_ARCHIVES} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
endif()
