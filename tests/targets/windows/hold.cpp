// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Runs a program with an exact command tail while a file is held open, as another program
// would hold it.
//
//     hold.exe FILE SHARE TAIL_FILE PROGRAM
//
// FILE is opened for reading with the share mode SHARE: "none" (no other program may open
// it), "read" (others may read it) or "read-write" (others may read and write it). Ends with the
// program's exit status, or 1 when the file cannot be opened or the program cannot be started.
#include "run_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    helper::say("usage: hold.exe FILE SHARE TAIL_FILE PROGRAM\n");
    return 1;
  }
  DWORD share = lstrcmpW(argv[2], L"none") == 0   ? 0
                : lstrcmpW(argv[2], L"read") == 0 ? FILE_SHARE_READ
                                                  : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    helper::say("cannot open the file to hold\n");
    return 1;
  }
  int status = helper::runWithTail(argv[3], argv[4]);
  CloseHandle(held);
  return status;
}
