# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix.exe in two builds, each a sub-build of this same project with its mingw-w64
# toolchain (toolchains/), since one CMake build has one compiler for C++:
#   32-bit (i686), the one shipped: Windows XP SP3 and later, 32- and 64-bit (ARM64 by its
#     emulation of x86): windows32/tierfix.exe
#   64-bit (x86-64): x64 Windows only: tierfix.exe
# With the tests, each sub-build builds the Windows helper programs of the tests too
# (tests/CMakeLists.txt).

if(WIN32)
  # --- In the sub-build. The main build passes TIERFIX_WINDOWS_OUTPUT (where tierfix.exe
  # goes) and TIERFIX_WINDOWS_HELPERS (where the helper programs go).
  # Static: the program needs no DLL beyond the system's (KERNEL32 and msvcrt).
  # No link time in the header: two builds of the same sources give the same bytes.
  set(WINDOWS_LINK_OPTIONS -static -Wl,--gc-sections -Wl,--no-insert-timestamp)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
    # The header names the oldest Windows that may load the program: XP (5.1), where the
    # linker would name a later one.
    list(APPEND WINDOWS_LINK_OPTIONS
      -Wl,--major-os-version,5,--minor-os-version,1,--major-subsystem-version,5,--minor-subsystem-version,1)
  endif()

  add_executable(tierfix ${SHARED_SOURCES} ${WINDOWS_PLATFORM_SOURCES})
  target_include_directories(tierfix PRIVATE ${CMAKE_SOURCE_DIR})
  # No -fdata-sections: mingw-w64 then gives each zero-filled variable a .data$ section of
  # its own, stored in the file, where .bss takes the text space and the environment block
  # for nothing.
  target_compile_options(tierfix PRIVATE ${WARNINGS} ${SHARED_CODE_OPTIONS} -O2 -ffunction-sections)
  target_link_options(tierfix PRIVATE ${WINDOWS_LINK_OPTIONS})
  # The link map names each object the link takes from mingw-w64's libraries and libgcc: the
  # package test holds them to the notices of packaging/notices.
  target_link_options(tierfix PRIVATE -Wl,-Map=$<TARGET_FILE_DIR:tierfix>/tierfix.map)
  # Linked with its symbols here (the report-address test reads them); tierfix.exe is the
  # same image stripped of them, its code and addresses unchanged.
  file(MAKE_DIRECTORY ${TIERFIX_WINDOWS_OUTPUT})
  # --preserve-dates keeps the header's time as the link left it (none), where strip would
  # write the time of the strip.
  add_custom_command(TARGET tierfix POST_BUILD
    COMMAND ${CMAKE_STRIP} --preserve-dates -o ${TIERFIX_WINDOWS_OUTPUT}/tierfix.exe $<TARGET_FILE:tierfix>
    VERBATIM)

  # A helper program of the tests, NAME.exe in TIERFIX_WINDOWS_HELPERS, from the sources
  # that follow (one defines wmain).
  function(tierfix_windows_helper name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${WARNINGS} -O2)
    target_link_options(${name} PRIVATE ${WINDOWS_LINK_OPTIONS} -s -municode)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TIERFIX_WINDOWS_HELPERS})
  endfunction()
  return()
endif()

# --- In the main build.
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
