# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The Windows helper programs of the tests, built in a Windows sub-build
# (platform/windows/windows.cmake) beside tierfix.exe, which the main build runs under wine
# (CMakeLists.txt here): each NAME.cpp here as NAME.exe, and the machine's own test program,
# its process services on a real (wine's) process. The sub-build passes
# TIERFIX_WINDOWS_HELPERS: where they go.

# A helper program of the tests, NAME.exe in TIERFIX_WINDOWS_HELPERS, from the sources
# that follow (one defines wmain).
function(tierfix_windows_helper name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${WARNINGS} -O2)
  target_link_options(${name} PRIVATE ${WINDOWS_LINK_OPTIONS} -s -municode)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TIERFIX_WINDOWS_HELPERS})
endfunction()

file(GLOB helper_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
foreach(source ${helper_sources})
  get_filename_component(name ${source} NAME_WE)
  tierfix_windows_helper(${name} ${source})
endforeach()
set(machine_sources ${WINDOWS_PLATFORM_SOURCES})
list(REMOVE_ITEM machine_sources ${CMAKE_SOURCE_DIR}/platform/windows/main.cpp)
tierfix_windows_helper(process_test ${CMAKE_CURRENT_LIST_DIR}/machine/process_test.cpp
  ${CMAKE_SOURCE_DIR}/platform/machine.cpp ${machine_sources})
target_compile_options(process_test PRIVATE ${SHARED_CODE_OPTIONS})
