# tierfix.exe: a sub-build with the mingw-w64 toolchain, since one CMake build has one
# compiler for C++. The test helpers of tests/windows are built along with it.
option(TIERFIX_WINDOWS "Build the Windows program tierfix.exe" ON)
if(NOT TIERFIX_WINDOWS)
  return()
endif()
find_program(TIERFIX_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT TIERFIX_MINGW_CXX)
  tierfix_skip_program("tierfix.exe" "g++-mingw-w64-x86-64")
  return()
endif()

include(ExternalProject)
set(TIERFIX_EXE ${CMAKE_BINARY_DIR}/tierfix.exe)
set(TIERFIX_EXE_WITH_SYMBOLS ${CMAKE_BINARY_DIR}/windows-build/tierfix.exe)  # the same image, not stripped
set(TIERFIX_WINDOWS_HELPERS ${CMAKE_BINARY_DIR}/tests/windows)
ExternalProject_Add(tierfix_exe
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows-build
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DTIERFIX_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DTIERFIX_OUTPUT_DIR=${CMAKE_BINARY_DIR}
    -DTIERFIX_HELPER_DIR=${TIERFIX_WINDOWS_HELPERS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON  # the sub-build itself finds out what changed
  BUILD_BYPRODUCTS ${TIERFIX_EXE} ${TIERFIX_EXE_WITH_SYMBOLS})
