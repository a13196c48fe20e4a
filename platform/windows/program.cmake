# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix.exe in a Windows sub-build (platform/windows/windows.cmake), which passes
# TIERFIX_WINDOWS_OUTPUT: where the program goes.
# Static: the program needs no DLL beyond the system's (KERNEL32 and msvcrt).
set(WINDOWS_LINK_OPTIONS -static -Wl,--gc-sections)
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
# Linked with its symbols here (the report-address test reads them); tierfix.exe is the
# same image stripped of them, its code and addresses unchanged.
file(MAKE_DIRECTORY ${TIERFIX_WINDOWS_OUTPUT})
add_custom_command(TARGET tierfix POST_BUILD
  COMMAND ${CMAKE_STRIP} -o ${TIERFIX_WINDOWS_OUTPUT}/tierfix.exe $<TARGET_FILE:tierfix>
  VERBATIM)
