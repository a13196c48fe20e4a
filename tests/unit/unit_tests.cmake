# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The unit tests (NAME_test.cpp here) as one program, unit_tests, on GoogleTest's
# GTest::gtest and GTest::gtest_main, which the including build provides: the main build
# (tests/CMakeLists.txt) and each build for another processor (cross.cmake here).
#
# The shared code once more, with the Linux machine and the sim machine, for the unit tests.
# Exceptions stay on here: sim's terminate throws so that a test can catch the end of a run.
file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sim/*.cpp)
add_library(tierfix_for_tests STATIC ${SHARED_SOURCES} ${LINUX_PLATFORM_SOURCES} ${SIM_SOURCES} ${COVERAGE_SOURCES})
target_include_directories(tierfix_for_tests PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(tierfix_for_tests PUBLIC ${WARNINGS} ${INSTRUMENT_OPTIONS})
target_compile_definitions(tierfix_for_tests PUBLIC ${LINUX_DEFINITIONS})
target_link_options(tierfix_for_tests PUBLIC ${INSTRUMENT_OPTIONS} ${COVERAGE_LINK_OPTIONS})

file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
add_executable(unit_tests ${UNIT_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE tierfix_for_tests GTest::gtest GTest::gtest_main)
