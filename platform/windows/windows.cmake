# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix.exe in two builds, each a sub-build of this same project with its mingw-w64
# toolchain (toolchains/), since one CMake build has one compiler for C++:
#   32-bit (i686), the one shipped: Windows XP SP3 and later, 32- and 64-bit (ARM64 by its
#     emulation of x86): windows32/tierfix.exe
#   64-bit (x86-64): x64 Windows only: tierfix.exe
# With the tests, each sub-build builds the Windows helper programs of the tests too
# (tests/targets/windows/helpers.cmake); platform/windows/program.cmake is what a sub-build
# builds, this file what the main build does.

if(NOT TIERFIX_WINDOWS)
  return()
endif()
# The sub-build TARGET with the compiler of TRIPLET: the program goes to OUTPUT/tierfix.exe,
# its image with symbols stays in BUILD/tierfix.exe, the helpers go to HELPERS.
function(tierfix_windows_build target triplet package output build helpers)
  find_program(TIERFIX_MINGW_CXX_${triplet} ${triplet}-g++)
  if(NOT TIERFIX_MINGW_CXX_${triplet})
    tierfix_skip_program("tierfix.exe (${triplet})" ${package})
    return()
  endif()
  tierfix_sub_build(${target} ${triplet} ${build}
    BYPRODUCTS ${output}/tierfix.exe ${build}/tierfix.exe
    ARGS
      -DCMAKE_BUILD_TYPE=Release -DTIERFIX_TESTS=${TIERFIX_TESTS}
      -DTIERFIX_WINDOWS_OUTPUT=${output} -DTIERFIX_WINDOWS_HELPERS=${helpers})
endfunction()

set(TIERFIX_EXE ${CMAKE_BINARY_DIR}/tierfix.exe)
set(TIERFIX_EXE_WITH_SYMBOLS ${CMAKE_BINARY_DIR}/windows-build/tierfix.exe)  # the same image, not stripped
set(TIERFIX_WINDOWS_HELPERS ${CMAKE_BINARY_DIR}/tests/windows)
tierfix_windows_build(tierfix_exe x86_64-w64-mingw32 g++-mingw-w64-x86-64
  ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/windows-build ${TIERFIX_WINDOWS_HELPERS})

set(TIERFIX_EXE32 ${CMAKE_BINARY_DIR}/windows32/tierfix.exe)
set(TIERFIX_EXE32_WITH_SYMBOLS ${CMAKE_BINARY_DIR}/windows32-build/tierfix.exe)
set(TIERFIX_WINDOWS32_HELPERS ${CMAKE_BINARY_DIR}/tests/windows32)
tierfix_windows_build(tierfix_exe32 i686-w64-mingw32 g++-mingw-w64-i686
  ${CMAKE_BINARY_DIR}/windows32 ${CMAKE_BINARY_DIR}/windows32-build ${TIERFIX_WINDOWS32_HELPERS})
