// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the Windows test helpers share: running a program with an exact command tail.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace helper {

inline void say(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}

// A number given on the command line, in decimal.
inline int number(const wchar_t* text) {
  int n = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) n = n * 10 + (*text - L'0');
  return n;
}

// The console's screen buffer (CONOUT$, so standard output may be redirected) and its state,
// or INVALID_HANDLE_VALUE with a word on standard error when there is no console.
inline HANDLE consoleScreen(CONSOLE_SCREEN_BUFFER_INFO* info) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, info)) {
    say("no console\n");
    return INVALID_HANDLE_VALUE;
  }
  return out;
}

// A console control handler that takes Ctrl-C, Ctrl-Break and the rest as handled.
inline BOOL WINAPI takeConsoleEvent(DWORD) { return TRUE; }

// Runs `program` with the command line made of its name in quotes and the bytes of
// `tailFile` as they are, read in `tailPage` (0: the console's code page, the one the program
// reads them back in). The program inherits the standard handles and the console, but for
// `missingHandle` (0 input, 1 output, 2 error), which it is handed as none. Gives its exit
// status, or 1 (with a word on standard error) when it cannot be started.
inline int runWithTail(const wchar_t* tailFile, const wchar_t* program, UINT tailPage = 0,
                       int missingHandle = -1) {
  HANDLE file =
      CreateFileW(tailFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    say("cannot open the tail file\n");
    return 1;
  }
  static char tail[4096];
  DWORD length = 0;
  BOOL read = ReadFile(file, tail, sizeof(tail), &length, nullptr);
  CloseHandle(file);
  if (!read) {
    say("cannot read the tail file\n");
    return 1;
  }
  UINT page = tailPage != 0 ? tailPage : GetConsoleCP();
  if (page == 0) page = GetOEMCP();

  static wchar_t line[8192];
  int at = 0;
  line[at++] = L'"';
  for (const wchar_t* c = program; *c != 0 && at < 4000; ++c) line[at++] = *c;
  line[at++] = L'"';
  at += MultiByteToWideChar(page, 0, tail, int(length), line + at, 8000 - at);
  line[at] = 0;

  // As a shell does while its program runs: Ctrl-C and Ctrl-Break on the console are the
  // program's to answer, and do not end this process. (Ignoring them outright would be
  // inherited by the program.)
  SetConsoleCtrlHandler(takeConsoleEvent, TRUE);
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  if (missingHandle >= 0) {
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = missingHandle == 0 ? nullptr : GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = missingHandle == 1 ? nullptr : GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = missingHandle == 2 ? nullptr : GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process)) {
    say("cannot start the program\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return int(status);
}

}  // namespace helper
