# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix for other processors than the build machine's: a sub-build of this same project for
# each, with the toolchain file of its cross compiler and every other program left out. Each
# sub-build makes build/linux-ARCH/tierfix (on musl, platform/host/musl.cmake), the unit
# tests (build/linux-ARCH/tests/unit_tests on the cross compiler's glibc, when this build has
# tests; GoogleTest built from its source) and, at packaging time, its Debian packages
# (packaging.cmake); TIERFIX.COM in those packages is the one of this build.
#
# TIERFIX_ARCHES lists the architectures that are built (Debian's names), for the tests and
# the packaging. For each: TIERFIX_ARCH_<arch>_BUILD is the sub-build's folder,
# TIERFIX_ARCH_<arch>_TRIPLET the GNU triplet of its tools, TIERFIX_ARCH_<arch>_QEMU the
# qemu-user program that runs its tierfix here, TIERFIX_ARCH_<arch>_CPUS the processors the
# tests tell the emulator to be (the oldest the program runs on first),
# TIERFIX_ARCH_<arch>_DEBS the Debian architectures whose packages carry the program,
# TIERFIX_ARCH_<arch>_OLDER_CPUS processors older than the program needs, which it refuses;
# TIERFIX_ARCH_UNIT_TESTS says whether the sub-builds build the unit tests.
option(TIERFIX_OTHER_ARCHES "Build tierfix for arm64, 32-bit ARM and i386 too" ON)
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source (Debian's libgtest-dev brings it), for the unit tests of other processors")
set(TIERFIX_ARCHES)
if(NOT TIERFIX_OTHER_ARCHES)
  return()
endif()

include(ExternalProject)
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
  # musl-dev of the architecture (README), installed or unpacked into TIERFIX_MUSL_ROOT_<arch>.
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
  ExternalProject_Add(tierfix_${arch}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${build}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/${triplet}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DTIERFIX_OTHER_ARCHES=OFF -DTIERFIX_DOS=OFF -DTIERFIX_WINDOWS=OFF -DTIERFIX_WEB=OFF
      -DTIERFIX_TESTS=${TIERFIX_ARCH_UNIT_TESTS} -DGOOGLETEST_SOURCE=${GOOGLETEST_SOURCE}
      -DTIERFIX_DEB_ARCHITECTURE=${arch}
      ${more_options}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON  # the sub-build itself finds out what changed
    BUILD_BYPRODUCTS ${build}/tierfix ${build}/tests/unit_tests)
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
# instructions (platform/host/arm_processor_check.S).
set(TIERFIX_ARCH_armel_OLDER_CPUS ti925t sa1110)
