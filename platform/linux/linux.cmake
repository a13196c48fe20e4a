# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix, the Linux program: static and without the C++ library, on musl (musl.cmake). And
# the same program for other processors than the build machine's, each in a sub-build.

# The Linux machine's code (the program and its tests) with 64-bit file offsets and inode
# numbers on 32-bit processors too (nothing changes on 64-bit ones): else readdir and stat
# fail with EOVERFLOW where a number does not fit 32 bits (a directory entry's offset or an
# inode on a large file system), and a name is not found.
set(LINUX_DEFINITIONS _FILE_OFFSET_BITS=64)
if(TIERFIX_SANITIZE)
  set(INSTRUMENT_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()
# gcov's counters, without optimization so that a line counts as written; the program writes
# them on each of its ends (coverage/write_counts.cpp).
set(COVERAGE_SOURCES)
if(TIERFIX_COVERAGE)
  list(APPEND INSTRUMENT_OPTIONS --coverage -O0)
  set(COVERAGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/coverage/write_counts.cpp)
  set(COVERAGE_LINK_OPTIONS --coverage -Wl,--wrap=_exit,--wrap=raise)
  # The program's code compiled as the unit tests compile the same sources (with exceptions,
  # which sim's end needs): gcovr joins the branches of a line from both by their order,
  # which would else differ.
  set(COVERAGE_PROGRAM_OPTIONS -fexceptions -frtti)
endif()

add_executable(tierfix ${SHARED_SOURCES} ${LINUX_PLATFORM_SOURCES} platform/linux/main.cpp ${COVERAGE_SOURCES})
target_include_directories(tierfix PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(tierfix PRIVATE ${WARNINGS} ${SHARED_CODE_OPTIONS} -O2 ${INSTRUMENT_OPTIONS} ${COVERAGE_PROGRAM_OPTIONS})
set_target_properties(tierfix PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_definitions(tierfix PRIVATE ${LINUX_DEFINITIONS})
target_link_options(tierfix PRIVATE ${COVERAGE_LINK_OPTIONS})
if(TIERFIX_SANITIZE)
  target_link_options(tierfix PRIVATE ${INSTRUMENT_OPTIONS})
else()
  # Unused functions and data left out: fewer pages to fault in at start-up.
  target_compile_options(tierfix PRIVATE -ffunction-sections -fdata-sections)
  target_link_options(tierfix PRIVATE -static -no-pie -Wl,--gc-sections)
endif()
# On musl, not glibc, where musl-dev of the processor is there.
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
# On 32-bit ARM the program starts with a check that the processor has the instructions it
# is built for (ARMv5TE, toolchains/arm-linux-gnueabi.cmake).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  target_sources(tierfix PRIVATE platform/linux/arm_processor_check.S)
  target_link_options(tierfix PRIVATE -Wl,--entry=tierfixStart)
endif()
# On 32-bit PCs, that it has cmov (i686, toolchains/i686-linux-gnu.cmake).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  target_sources(tierfix PRIVATE platform/linux/i386_processor_check.S)
  target_link_options(tierfix PRIVATE -Wl,--entry=tierfixStart)
endif()

# --- tierfix for other processors: a sub-build of this same project for each, with the
# toolchain file of its cross compiler and every other program left out. Each sub-build makes
# build/linux-ARCH/tierfix (on musl), the unit tests (build/linux-ARCH/tests/unit_tests on
# the cross compiler's glibc, when this build has tests; GoogleTest built from its source)
# and, at packaging time, its Debian packages (packaging/packaging.cmake); TIERFIX.COM in
# those packages is the one of this build.
#
# TIERFIX_ARCHES lists the architectures that are built (Debian's names), for the tests and
# the packaging. For each: TIERFIX_ARCH_<arch>_BUILD is the sub-build's folder,
# TIERFIX_ARCH_<arch>_TRIPLET the GNU triplet of its tools, TIERFIX_ARCH_<arch>_QEMU the
# qemu-user program that runs its tierfix here, TIERFIX_ARCH_<arch>_CPUS the processors the
# tests tell the emulator to be (the oldest the program runs on first),
# TIERFIX_ARCH_<arch>_DEBS the Debian architectures whose packages carry the program,
# TIERFIX_ARCH_<arch>_OLDER_CPUS processors older than the program needs, which it refuses,
# naming TIERFIX_ARCH_<arch>_REQUIRES as the oldest it runs on;
# TIERFIX_ARCH_UNIT_TESTS says whether the sub-builds build the unit tests.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source (Debian's libgtest-dev brings it), for the unit tests of other processors")
set(TIERFIX_ARCHES)
if(NOT TIERFIX_OTHER_ARCHES)
  return()
endif()

set(TIERFIX_ARCH_UNIT_TESTS OFF)
if(TIERFIX_TESTS AND EXISTS ${GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(TIERFIX_ARCH_UNIT_TESTS ON)
endif()
# Debian's architecture, the GNU triplet of its cross compiler, qemu's name for it, the
# processors its tests run as, and the Debian architectures it is packaged for. arm64: the
# Cortex-A53 of a Raspberry Pi 3 (ARMv8-A). The 32-bit ARM program is armel's ARMv5TE code,
# in the armhf package too: the ARM1176 of a Raspberry Pi 1 or Zero (ARMv6, for which armhf
# has no code) and the Cortex-A7 of a Pi 2 (ARMv7-A) run it. i386: a Pentium II (i686, as
# Debian's i386 and its musl need).
foreach(fields arm64:aarch64-linux-gnu:aarch64:cortex-a53:arm64
               armel:arm-linux-gnueabi:arm:arm1176,cortex-a7:armel,armhf
               i386:i686-linux-gnu:i386:pentium2:i386)
  string(REPLACE ":" ";" fields ${fields})
  list(GET fields 0 arch)
  list(GET fields 1 triplet)
  list(GET fields 2 qemu)
  list(GET fields 3 cpus)
  list(GET fields 4 debs)
  string(REPLACE "," ";" cpus ${cpus})
  string(REPLACE "," ";" debs ${debs})
  find_program(TIERFIX_${arch}_CXX ${triplet}-g++)
  if(NOT TIERFIX_${arch}_CXX)
    tierfix_skip_program("tierfix for ${arch}" "g++-${triplet}")
    continue()
  endif()
  # musl-dev of the architecture (docs/building.md), installed or unpacked into TIERFIX_MUSL_ROOT_<arch>.
  tierfix_musl_triplet(${triplet} musl_triplet)
  if(NOT EXISTS "${TIERFIX_MUSL_ROOT_${arch}}/usr/lib/${musl_triplet}/musl-gcc.specs")
    tierfix_skip_musl("tierfix for ${arch}" "musl-dev:${arch}")
  endif()
  set(build ${CMAKE_BINARY_DIR}/linux-${arch})
  set(more_options)
  if(TARGET tierfix_com)
    list(APPEND more_options -DTIERFIX_PACKAGED_COM=${COM_FILE})
  endif()
  # Given on the command line: passed on.
  foreach(setting TIERFIX_MAINTAINER TIERFIX_MUSL_ROOT_${arch})
    if(DEFINED CACHE{${setting}})
      string(REGEX REPLACE "_${arch}$" "" name ${setting})
      list(APPEND more_options -D${name}=${${setting}})
    endif()
  endforeach()
  tierfix_sub_build(tierfix_${arch} ${triplet} ${build}
    BYPRODUCTS ${build}/tierfix ${build}/tests/unit_tests
    ARGS
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DTIERFIX_OTHER_ARCHES=OFF -DTIERFIX_DOS=OFF -DTIERFIX_WINDOWS=OFF -DTIERFIX_WEB=OFF
      -DTIERFIX_TESTS=${TIERFIX_ARCH_UNIT_TESTS} -DGOOGLETEST_SOURCE=${GOOGLETEST_SOURCE}
      -DTIERFIX_DEB_ARCHITECTURE=${arch}
      ${more_options})
  if(TARGET tierfix_com)
    add_dependencies(tierfix_${arch} tierfix_com)
  endif()
  list(APPEND TIERFIX_ARCHES ${arch})
  set(TIERFIX_ARCH_${arch}_BUILD ${build})
  set(TIERFIX_ARCH_${arch}_TRIPLET ${triplet})
  set(TIERFIX_ARCH_${arch}_CPUS ${cpus})
  set(TIERFIX_ARCH_${arch}_DEBS ${debs})
  find_program(TIERFIX_ARCH_${arch}_QEMU qemu-${qemu}-static)
endforeach()
# An ARMv4T (the TI925T of old phones) and an ARMv4 (StrongARM): without ARMv5TE's
# instructions (platform/linux/arm_processor_check.S).
set(TIERFIX_ARCH_armel_OLDER_CPUS ti925t sa1110)
set(TIERFIX_ARCH_armel_REQUIRES ARMv5TE)
# A Pentium and a 486: without cmov (platform/linux/i386_processor_check.S).
set(TIERFIX_ARCH_i386_OLDER_CPUS pentium 486)
set(TIERFIX_ARCH_i386_REQUIRES "Pentium Pro")
