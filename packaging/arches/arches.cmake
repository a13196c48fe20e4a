# tierfix for other processors than the build machine's: a sub-build of this same project for
# each, with the toolchain file of its cross compiler and every other program left out. Each
# sub-build makes build/linux-ARCH/tierfix, the unit tests (build/linux-ARCH/tests/unit_tests,
# when this build has tests; GoogleTest built from its source) and, at packaging time, its
# Debian package (packaging.cmake); TIERFIX.COM in that package is the one of this build.
#
# TIERFIX_ARCHES lists the architectures that are built (Debian's names), for the tests and
# the packaging. For each: TIERFIX_ARCH_<arch>_BUILD is the sub-build's folder,
# TIERFIX_ARCH_<arch>_TRIPLET the GNU triplet of its tools, TIERFIX_ARCH_<arch>_QEMU the
# qemu-user program that runs its tierfix here, TIERFIX_ARCH_<arch>_CPU the oldest processor
# that Debian's architecture runs on, which the emulator is told to be;
# TIERFIX_ARCH_UNIT_TESTS says whether the sub-builds build the unit tests.
option(TIERFIX_OTHER_ARCHES "Build tierfix for arm64, armhf and i386 too" ON)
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
# Debian's architecture, the GNU triplet of its cross compiler, qemu's name for it, and the
# oldest processor it runs on: the Cortex-A53 of a Raspberry Pi 3 (ARMv8-A), the Cortex-A7
# of a Raspberry Pi 2 (ARMv7-A; armhf has no code for the ARMv6 of a Pi 1 or Zero), and a
# Pentium II (i686; Debian's i386 runs on no 486 or Pentium).
foreach(fields arm64:aarch64-linux-gnu:aarch64:cortex-a53 armhf:arm-linux-gnueabihf:arm:cortex-a7
               i386:i686-linux-gnu:i386:pentium2)
  string(REPLACE ":" ";" fields ${fields})
  list(GET fields 0 arch)
  list(GET fields 1 triplet)
  list(GET fields 2 qemu)
  list(GET fields 3 cpu)
  find_program(TIERFIX_${arch}_CXX ${triplet}-g++)
  if(NOT TIERFIX_${arch}_CXX)
    tierfix_skip_program("tierfix for ${arch}" "g++-${triplet}")
    continue()
  endif()
  set(build ${CMAKE_BINARY_DIR}/linux-${arch})
  set(more_options)
  if(TARGET tierfix_com)
    list(APPEND more_options -DTIERFIX_PACKAGED_COM=${COM_FILE})
  endif()
  if(DEFINED CACHE{TIERFIX_MAINTAINER})  # given on the command line
    list(APPEND more_options -DTIERFIX_MAINTAINER=${TIERFIX_MAINTAINER})
  endif()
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
  set(TIERFIX_ARCH_${arch}_CPU ${cpu})
  find_program(TIERFIX_ARCH_${arch}_QEMU qemu-${qemu}-static)
endforeach()
