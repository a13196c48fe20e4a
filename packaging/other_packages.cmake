# Run by CPack once it has made this build's packages (CPACK_POST_BUILD_SCRIPTS): makes the
# Debian package of each other architecture with its sub-build's CPack configuration
# (arches/arches.cmake), and puts those and the FreeDOS package, which the build makes,
# beside this build's packages.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()  # once, not once for each generator
endif()
foreach(build ${CPACK_TIERFIX_ARCH_BUILDS})
  # Emptied first, so that a package of an earlier version cannot stand in for this one.
  file(REMOVE_RECURSE ${build}/packages)
  execute_process(COMMAND ${CPACK_TIERFIX_CPACK} --config ${build}/CPackConfig.cmake -B ${build}/packages
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "CPack failed in ${build}:\n${output}")
  endif()
  file(GLOB debs ${build}/packages/*.deb)
  file(COPY ${debs} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
  message(STATUS "Package: ${debs}")
endforeach()
if(CPACK_TIERFIX_FREEDOS_PACKAGE)
  file(COPY ${CPACK_TIERFIX_FREEDOS_PACKAGE} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
endif()
