# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix.exe in two builds, each a sub-build with its mingw-w64 toolchain, since one CMake
# build has one compiler for C++. The test helpers of tests/windows are built along with each.
#   32-bit (i686), the one shipped: Windows XP SP3 and later, 32- and 64-bit (ARM64 by its
#     emulation of x86): windows32/tierfix.exe
#   64-bit (x86-64): x64 Windows only: tierfix.exe
option(TIERFIX_WINDOWS "Build the Windows program tierfix.exe" ON)
if(NOT TIERFIX_WINDOWS)
  return()
endif()

include(ExternalProject)

# The sub-build TARGET with the compiler of TRIPLET and TOOLCHAIN: the program goes to
# OUTPUT/tierfix.exe, its image with symbols stays in BUILD/tierfix.exe, the helpers go to
# HELPERS.
function(tierfix_windows_build target triplet package toolchain output build helpers)
  find_program(TIERFIX_MINGW_CXX_${triplet} ${triplet}-g++)
  if(NOT TIERFIX_MINGW_CXX_${triplet})
    tierfix_skip_program("tierfix.exe (${triplet})" ${package})
    return()
  endif()
  ExternalProject_Add(${target}
    SOURCE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
    BINARY_DIR ${build}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DTIERFIX_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DTIERFIX_OUTPUT_DIR=${output}
      -DTIERFIX_HELPER_DIR=${helpers}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON  # the sub-build itself finds out what changed
    BUILD_BYPRODUCTS ${output}/tierfix.exe ${build}/tierfix.exe)
endfunction()

set(TIERFIX_EXE ${CMAKE_BINARY_DIR}/tierfix.exe)
set(TIERFIX_EXE_WITH_SYMBOLS ${CMAKE_BINARY_DIR}/windows-build/tierfix.exe)  # the same image, not stripped
set(TIERFIX_WINDOWS_HELPERS ${CMAKE_BINARY_DIR}/tests/windows)
tierfix_windows_build(tierfix_exe x86_64-w64-mingw32 g++-mingw-w64-x86-64 mingw-w64.cmake
  ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/windows-build ${TIERFIX_WINDOWS_HELPERS})

set(TIERFIX_EXE32 ${CMAKE_BINARY_DIR}/windows32/tierfix.exe)
set(TIERFIX_EXE32_WITH_SYMBOLS ${CMAKE_BINARY_DIR}/windows32-build/tierfix.exe)
set(TIERFIX_WINDOWS32_HELPERS ${CMAKE_BINARY_DIR}/tests/windows32)
tierfix_windows_build(tierfix_exe32 i686-w64-mingw32 g++-mingw-w64-i686 mingw-w64-i686.cmake
  ${CMAKE_BINARY_DIR}/windows32 ${CMAKE_BINARY_DIR}/windows32-build ${TIERFIX_WINDOWS32_HELPERS})
