# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
#
# The C library the Linux program is linked with, static: Debian's musl for the processor
# the build is for (musl-dev of that architecture), in place of glibc, whose static floor
# is some 800 KB. The program takes nothing from the C++ library, whose headers assume glibc.
#
# Where musl-dev of the architecture is installed (multiarch: musl-dev:arm64 and so on), its
# files lie in /usr/lib/TRIPLET and /usr/include/TRIPLET. TIERFIX_MUSL_ROOT names another
# root instead: a musl-dev package unpacked with `dpkg-deb -R` (its DEBIAN/control names the
# package's source and version for Static-Built-Using).
#
# Sets TIERFIX_LIBC (musl, or glibc where musl-dev is missing and not every program is
# required) and TIERFIX_STATIC_BUILT_USING: the source packages, with their exact versions,
# whose code the link puts into the program (the C library, and libgcc with gcc's start and
# end files), for the Debian package's Static-Built-Using field.

set(TIERFIX_MUSL_ROOT "" CACHE PATH
    "A root holding musl-dev unpacked (dpkg-deb -R) instead of the installed musl-dev")

# Debian's name for musl's triplet: the GNU one with musl for gnu (i686 is i386 there).
function(tierfix_musl_triplet gnu_triplet out)
  string(REPLACE "-gnu" "-musl" triplet "${gnu_triplet}")
  string(REGEX REPLACE "^i[3-6]86-" "i386-" triplet "${triplet}")
  set(${out} ${triplet} PARENT_SCOPE)
endfunction()

# Says that `program` is linked with glibc, as musl-dev is missing; stops instead when every
# program is required.
function(tierfix_skip_musl program package)
  if(TIERFIX_REQUIRE_ALL_TARGETS)
    message(FATAL_ERROR "${program} cannot be linked with musl: install ${package} (see docs/building.md)")
  endif()
  message(WARNING "${program} is linked with glibc: install ${package} (see docs/building.md) to link it with musl")
endfunction()

execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpmachine
  OUTPUT_VARIABLE gnu_triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
tierfix_musl_triplet(${gnu_triplet} TIERFIX_MUSL_TRIPLET)
set(musl_lib ${TIERFIX_MUSL_ROOT}/usr/lib/${TIERFIX_MUSL_TRIPLET})
set(musl_specs ${musl_lib}/musl-gcc.specs)

set(TIERFIX_LIBC glibc)
if(TIERFIX_SANITIZE OR TIERFIX_COVERAGE)
  # The sanitizers' and gcov's run-time libraries need glibc; those builds are for the tests only.
elseif(EXISTS ${musl_specs} AND EXISTS ${musl_lib}/libc.a)
  set(TIERFIX_LIBC musl)
  if(TIERFIX_MUSL_ROOT)
    # Debian's specs file names the installed paths: a copy that names those of the root.
    file(READ ${musl_specs} specs)
    string(REPLACE " /usr/" " ${TIERFIX_MUSL_ROOT}/usr/" specs "${specs}")
    string(REPLACE "-L/usr/" "-L${TIERFIX_MUSL_ROOT}/usr/" specs "${specs}")
    set(musl_specs ${CMAKE_BINARY_DIR}/musl-gcc.specs)
    file(WRITE ${musl_specs} "${specs}")
  endif()
elseif(CMAKE_CROSSCOMPILING)
  # The main build has said so (platform/linux/linux.cmake).
  message(WARNING "tierfix is linked with glibc: no ${musl_specs}")
else()
  tierfix_skip_musl(tierfix "musl-dev")
endif()

if(TIERFIX_LIBC STREQUAL "musl")
  # Compiled against musl's headers and the compiler's own, without the C++ library's.
  target_compile_options(tierfix PRIVATE -specs=${musl_specs})
  # Linked by the C driver: no C++ library, so a call into it would fail the link.
  target_link_options(tierfix PRIVATE -specs=${musl_specs})
  # musl's static start makes no part read-only after relocation, so a RELRO part protects
  # nothing; and its end, aligned to the largest page (64 KiB on arm64), padded the arm64
  # program with 64 KiB of zeros once its code passed that size.
  target_link_options(tierfix PRIVATE -Wl,-z,norelro)
  set_target_properties(tierfix PROPERTIES LINKER_LANGUAGE C)
  set(libc_file ${musl_lib}/libc.a)
else()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.a
    OUTPUT_VARIABLE libc_file OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# The link map names each object the link takes from the C library, libgcc and the start
# files: the package test holds them to the notices of packaging/notices.
target_link_options(tierfix PRIVATE -Wl,-Map=$<TARGET_FILE_DIR:tierfix>/tierfix.map)
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc_file OUTPUT_STRIP_TRAILING_WHITESPACE)

# "SOURCE (= VERSION)" of the package that holds `file`, and the sources it was itself built
# with (a cross compiler's libgcc names gcc's); the fields of DEBIAN/control in an unpacked
# root.
function(tierfix_sources_of file out)
  file(REAL_PATH ${file} file)
  set(control ${TIERFIX_MUSL_ROOT}/DEBIAN/control)
  if(TIERFIX_MUSL_ROOT AND file MATCHES "^${TIERFIX_MUSL_ROOT}/" AND EXISTS ${control})
    file(STRINGS ${control} fields REGEX "^(Package|Source|Version|Built-Using):")
    set(name)
    set(version)
    set(source_version)
    set(also)
    foreach(field ${fields})
      if(field MATCHES "^Package: (.*)" AND NOT name)
        set(name ${CMAKE_MATCH_1})
      elseif(field MATCHES "^Source: ([^ ]*)( \\((.*)\\))?")
        set(name ${CMAKE_MATCH_1})
        set(source_version ${CMAKE_MATCH_3})
      elseif(field MATCHES "^Version: (.*)")
        set(version ${CMAKE_MATCH_1})
      elseif(field MATCHES "^Built-Using: (.*)")
        set(also ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(source_version)
      set(version ${source_version})
    endif()
    set(sources "${name} (= ${version})")
  else()
    execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status
      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(WARNING "no Debian package holds ${file}: the Debian package's Static-Built-Using "
                      "does not name its source")
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    string(REGEX REPLACE ": .*" "" owner "${owner}")
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
      OUTPUT_VARIABLE sources)
    execute_process(COMMAND dpkg-query -W "-f=\${Built-Using}" ${owner} OUTPUT_VARIABLE also)
  endif()
  if(also)
    set(sources "${sources}, ${also}")
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

set(TIERFIX_STATIC_BUILT_USING)
foreach(file ${libc_file} ${libgcc_file})
  tierfix_sources_of(${file} sources)
  string(REPLACE ", " ";" sources "${sources}")
  list(APPEND TIERFIX_STATIC_BUILT_USING ${sources})
endforeach()
list(REMOVE_DUPLICATES TIERFIX_STATIC_BUILT_USING)
list(SORT TIERFIX_STATIC_BUILT_USING)
list(JOIN TIERFIX_STATIC_BUILT_USING ", " TIERFIX_STATIC_BUILT_USING)
message(STATUS "tierfix is linked with ${TIERFIX_LIBC}; Static-Built-Using: ${TIERFIX_STATIC_BUILT_USING}")
