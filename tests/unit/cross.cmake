# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The unit tests in a build for another processor (platform/linux/linux.cmake), which the main
# build runs under qemu-user as tests/unit_tests of the sub-build's folder, with GoogleTest
# built from its source by the cross compiler.
set(INSTALL_GTEST OFF)
set(BUILD_GMOCK OFF)
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/tests/googletest EXCLUDE_FROM_ALL)
# GCC 12 sees an overlap in a std::string concatenation of GoogleTest's that is none.
target_compile_options(gtest PRIVATE -Wno-restrict)

include(${CMAKE_CURRENT_LIST_DIR}/unit_tests.cmake)
set_target_properties(unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# Static, as the program: qemu-user runs it without the processor's shared libraries.
target_link_options(unit_tests PRIVATE -static)
