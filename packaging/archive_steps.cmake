# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# What the scripts that make the zips share (included by them): `epoch`, the time every entry
# is dated, and run().

# SOURCE_DATE_EPOCH, else the last commit's time (GIT_PROGRAM in SOURCE_DIR), else now.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
  endif()
else()
  set(epoch "")
  if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch)
    string(TIMESTAMP epoch "%s" UTC)
  endif()
endif()

# run(command... [INPUT_FILE file]): stops when the command fails.
function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" INPUT_FILE "")
  set(input)
  if(arg_INPUT_FILE)
    set(input INPUT_FILE ${arg_INPUT_FILE})
  endif()
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} ${input} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${arg_UNPARSED_ARGUMENTS}\nfailed (${status}): ${errors}")
  endif()
endfunction()
