// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Runs a program with an exact command tail: wine builds a program's command line from Unix
// arguments by quoting them again and decodes their bytes by the locale.
//
//     launch.exe [--code-page N] [--without-handle H] TAIL_FILE PROGRAM
//
// The command line is PROGRAM in quotes followed by the bytes of TAIL_FILE as they are. With
// --code-page, the console's code page becomes N first (as `chcp N` sets it) and TAIL_FILE
// holds the tail as UTF-8 text, so that any character can be typed. With --without-handle,
// the program is started without its standard handle H (0 input, 1 output, 2 error), as a
// service or a launcher may start it. launch.exe ends with the program's exit status, or 1
// when it cannot be started.
#include "run_program.h"

int wmain(int argc, wchar_t** argv) {
  UINT tailPage = 0;
  int missingHandle = -1;
  int at = 1;
  for (; at + 1 < argc && argv[at][0] == L'-'; at += 2) {
    if (lstrcmpW(argv[at], L"--code-page") == 0) {
      UINT page = UINT(helper::number(argv[at + 1]));
      if (!SetConsoleCP(page) || !SetConsoleOutputCP(page)) {
        helper::say("cannot set the console's code page\n");
        return 1;
      }
      tailPage = CP_UTF8;
    } else if (lstrcmpW(argv[at], L"--without-handle") == 0) {
      missingHandle = helper::number(argv[at + 1]);
    } else {
      break;
    }
  }
  if (argc - at != 2) {
    helper::say("usage: launch.exe [--code-page N] [--without-handle H] TAIL_FILE PROGRAM\n");
    return 1;
  }
  return helper::runWithTail(argv[at], argv[at + 1], tailPage, missingHandle);
}
