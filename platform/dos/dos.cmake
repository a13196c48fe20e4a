# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# TIERFIX.COM: the shared sources as real-mode code for a 386, linked into a flat image; and
# tierfix_com_program, which links every .COM program, the DOS helper programs of the tests
# too. g++ -m16 compiles against the C++ headers for 32-bit x86, which libc6-dev-i386
# brings; without them TIERFIX.COM and its tests are left out instead of failing the build.
set(TIERFIX_DOS_PROBE_OPTIONS "" CACHE STRING
    "Further compiler options for the check of the DOS build's headers (the tests use it)")
if(TIERFIX_DOS)
  set(probe_source ${CMAKE_BINARY_DIR}/CMakeFiles/dos_headers_probe.cpp)
  file(WRITE ${probe_source} "#include <bit>\n#include <stddef.h>\n#include <stdint.h>\n")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(DOS_HEADERS_FOUND ${CMAKE_BINARY_DIR}/CMakeFiles/dos_headers_probe ${probe_source}
    COMPILE_DEFINITIONS -m16 -ffreestanding ${TIERFIX_DOS_PROBE_OPTIONS}
    CXX_STANDARD 20)
  unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
  if(NOT DOS_HEADERS_FOUND)
    tierfix_skip_program("TIERFIX.COM" "libc6-dev-i386")
    set(TIERFIX_DOS OFF)
  endif()
endif()
if(NOT TIERFIX_DOS)
  return()
endif()

set(DOS_COMPILE_OPTIONS
  -m16 -march=i386 -Os -ffreestanding -nostdlib -fno-pic -fno-stack-protector
  -fno-asynchronous-unwind-tables -fno-unwind-tables -mno-80387
  $<$<COMPILE_LANGUAGE:CXX>:${WARNINGS} ${SHARED_CODE_OPTIONS} -fno-threadsafe-statics -fno-use-cxa-atexit>)
set(COM_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/com.ld)
# The start code and the compiler's support, which a .COM program other than TIERFIX.COM
# links besides its own sources.
set(DOS_START_SOURCES ${CMAKE_CURRENT_LIST_DIR}/start.S ${CMAKE_CURRENT_LIST_DIR}/compiler_support.cpp)

# The target TARGET (built by default) makes FILE, a .COM program, from the sources that
# follow, one of which defines extern "C" dosMain; FILE with .elf and .map in place of .COM
# are its image before the copy and its linker's map. Linked as ELF and then copied out as a
# flat image: only ELF output keeps one copy of each inline variable and function and binds
# every reference to it.
function(tierfix_com_program target file)
  add_library(${target}_objects OBJECT ${ARGN})
  target_include_directories(${target}_objects PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target}_objects PRIVATE ${DOS_COMPILE_OPTIONS})
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(name ${file} NAME_WE)
  set(elf ${folder}/${name}.elf)
  add_custom_command(OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ld -m elf_i386 --gc-sections --no-warn-rwx-segments -T ${COM_LINKER_SCRIPT}
            -Map=${folder}/${name}.map -o ${elf} $<TARGET_OBJECTS:${target}_objects>
    COMMAND objcopy -O binary ${elf} ${file}
    DEPENDS ${target}_objects $<TARGET_OBJECTS:${target}_objects> ${COM_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS
    COMMENT "Linking ${name}.COM")
  add_custom_target(${target} ALL DEPENDS ${file})
endfunction()

set(COM_FILE ${CMAKE_BINARY_DIR}/TIERFIX.COM)
tierfix_com_program(tierfix_com ${COM_FILE} ${SHARED_SOURCES} ${DOS_PLATFORM_SOURCES})
