# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Writes a text for DOS or Windows (a read-me, the FreeDOS package's description):
# @VERSION@, @MAINTAINER@ and @PRIMARY_SITE@ filled in, CR LF line ends; in the package
# description (.LSM) a field left empty, such as a site not configured, is left out. Stops when
# the text holds anything but printable ASCII, which reads the same in code page 437 and in
# the Windows code pages, or a line longer than 79 characters: a line of 80 on an 80-column
# DOS screen moves the cursor to the next row by itself, and its line end adds an empty row.
#
#   cmake -DSOURCE=text -DOUTPUT=file -DVERSION=x.y.z -DMAINTAINER=who [-DPRIMARY_SITE=url]
#         -P archive_text.cmake
file(READ ${SOURCE} text)
string(CONFIGURE "${text}" text @ONLY)
if(SOURCE MATCHES "\\.LSM$")
  # Line by line: each match takes the line end in front of it.
  while(text MATCHES "\n[A-Za-z-]+: *\n")
    string(REGEX REPLACE "\n[A-Za-z-]+: *\n" "\n" text "${text}")
  endwhile()
endif()
if(text MATCHES "[^\n -~]")
  message(FATAL_ERROR "${SOURCE}: a character other than printable ASCII")
endif()
if(NOT text MATCHES "\n$")
  message(FATAL_ERROR "${SOURCE}: the last line has no line end")
endif()
string(REPEAT "[^\n]" 80 eighty)
if(text MATCHES "${eighty}")
  message(FATAL_ERROR "${SOURCE}: a line longer than 79 characters: ${CMAKE_MATCH_0}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
