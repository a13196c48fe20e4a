# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Read by CPack for each generator: which install components go into which package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # One package of the program, TIERFIX.COM and the Debian documents.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL tierfix debian)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # One archive for each of the DOS and Windows programs that are built.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_COMPONENTS_ALL ${CPACK_TIERFIX_ARCHIVE_COMPONENTS})
endif()
