// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Sets up the console's screen for a screen test, then runs a program on it.
//
//     screen.exe ROW COLUMN HIDE TAIL_FILE PROGRAM
//
// Every row r of the console window gets the marker "<r>" at its start and blanks after it
// (normal attribute 7), the cursor goes to ROW and COLUMN (1-based), and is hidden when HIDE
// is 1; then PROGRAM runs as launch.exe runs it, and screen.exe ends with its exit status.
// The screen is the console's (CONOUT$), so standard output may be redirected.
#include "run_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    helper::say("usage: screen.exe ROW COLUMN HIDE TAIL_FILE PROGRAM\n");
    return 1;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE out = helper::consoleScreen(&info);
  if (out == INVALID_HANDLE_VALUE) return 1;
  SMALL_RECT window = info.srWindow;
  int columns = window.Right - window.Left + 1;
  for (SHORT r = window.Top; r <= window.Bottom; ++r) {
    wchar_t text[512];
    int n = wsprintfW(text, L"<%d>", r - window.Top + 1);
    for (int i = n; i < columns && i < 512; ++i) text[i] = L' ';
    DWORD done;
    COORD at{window.Left, r};
    WriteConsoleOutputCharacterW(out, text, DWORD(columns < 512 ? columns : 512), at, &done);
    FillConsoleOutputAttribute(out, 7, DWORD(columns), at, &done);
  }
  COORD cursor{SHORT(window.Left + helper::number(argv[2]) - 1),
               SHORT(window.Top + helper::number(argv[1]) - 1)};
  SetConsoleCursorPosition(out, cursor);
  if (helper::number(argv[3]) == 1) {
    CONSOLE_CURSOR_INFO shape;
    GetConsoleCursorInfo(out, &shape);
    shape.bVisible = FALSE;
    SetConsoleCursorInfo(out, &shape);
  }
  return helper::runWithTail(argv[4], argv[5]);
}
