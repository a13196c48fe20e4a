# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# tierfix.html: the tool in one self-contained page, built with emscripten when it is there.
if(NOT TIERFIX_WEB)
  return()
endif()
find_program(EMCC_PROGRAM emcc)
if(NOT EMCC_PROGRAM)
  tierfix_skip_program("tierfix.html" "emscripten")
  return()
endif()

set(WEB_DIR ${CMAKE_SOURCE_DIR}/platform/web)
set(HTML_FILE ${CMAKE_BINARY_DIR}/tierfix.html)
set(HTML_MAP ${CMAKE_BINARY_DIR}/tierfix.html.map)
file(GLOB WEB_HEADERS CONFIGURE_DEPENDS tool/*.h services/*.h platform/*.h ${WEB_DIR}/*.h)

set(WEB_COMPILE_OPTIONS -std=c++20 -Os ${SHARED_CODE_OPTIONS} ${WARNINGS} -I${CMAKE_SOURCE_DIR})
# The WebAssembly optimizer inlines every function that has one caller, whatever the source
# says; a service that the tool calls once would then be part of the tool, and the report
# could not tell its call site from the others. So no function is inlined for having one
# caller. The key prompt sleeps (Asyncify) until a key is pressed on the page.
# The HTML minifier is left out: Debian's emscripten 3.1.6 fails to start it. The return
# addresses come from return_address.js, which reads the module offsets of Chromium's stack
# trace and needs no offset converter.
set(WEB_LINK_OPTIONS
  -Os -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=0
  -sMODULARIZE=1 -sEXPORT_NAME=TierfixProgram -sENVIRONMENT=web -sSINGLE_FILE=1 -sMINIFY_HTML=0
  -sFILESYSTEM=0 -sASYNCIFY=1 -sINITIAL_MEMORY=2MB -sTOTAL_STACK=256KB -sEXIT_RUNTIME=0
  -sINCOMING_MODULE_JS_API=[pc,onAbort,print,printErr]
  --js-library ${WEB_DIR}/return_address.js --shell-file ${WEB_DIR}/page.html
  --emit-symbol-map)
# emcc refuses wasm-ld's -Map; the link's map is the list of objects it loaded (--trace, on
# emcc's standard output), the library members among them. emcc compiles the sources into a
# folder of its own, here in the build, so that the map tells the build's objects from others.
list(APPEND WEB_LINK_OPTIONS -Wl,--trace)

add_custom_command(OUTPUT ${HTML_FILE} ${HTML_MAP}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs EMCC_TEMP_DIR=${CMAKE_BINARY_DIR}
          ${EMCC_PROGRAM} ${WEB_COMPILE_OPTIONS} ${WEB_LINK_OPTIONS} ${SHARED_SOURCES} ${WEB_PLATFORM_SOURCES}
          -o ${HTML_FILE} > ${HTML_MAP}
  DEPENDS ${SHARED_SOURCES} ${WEB_PLATFORM_SOURCES} ${WEB_HEADERS} ${WEB_DIR}/page.html ${WEB_DIR}/return_address.js
  COMMAND_EXPAND_LISTS
  COMMENT "Building tierfix.html")
add_custom_target(tierfix_html ALL DEPENDS ${HTML_FILE})
