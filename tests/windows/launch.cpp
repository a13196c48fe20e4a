// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Runs a program with an exact command tail: wine builds a program's command line from Unix
// arguments by quoting them again and decodes their bytes by the locale.
//
//     launch.exe [--code-page N] TAIL_FILE PROGRAM
//
// The command line is PROGRAM in quotes followed by the bytes of TAIL_FILE as they are. With
// --code-page, the console's code page becomes N first (as `chcp N` sets it) and TAIL_FILE
// holds the tail as UTF-8 text, so that any character can be typed. launch.exe ends with the
// program's exit status, or 1 when it cannot be started.
#include "run_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && lstrcmpW(argv[1], L"--code-page") == 0) {
    UINT page = 0;
    for (const wchar_t* d = argv[2]; *d >= L'0' && *d <= L'9'; ++d) page = page * 10 + UINT(*d - L'0');
    if (!SetConsoleCP(page) || !SetConsoleOutputCP(page)) {
      helper::say("cannot set the console's code page\n");
      return 1;
    }
    return helper::runWithTail(argv[3], argv[4], CP_UTF8);
  }
  if (argc != 3) {
    helper::say("usage: launch.exe [--code-page N] TAIL_FILE PROGRAM\n");
    return 1;
  }
  return helper::runWithTail(argv[1], argv[2]);
}
