// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Sets up a console whose buffer is taller than its window, runs a program on it, and writes
// the whole buffer to a file afterwards, for tests/console/tall_console.py.
//
//     tall_console.exe BUFFER_ROWS WINDOW_TOP ROW COLUMN TAIL_FILE PROGRAM DUMP_FILE
//
// The buffer gets BUFFER_ROWS rows; each row b above the window holds "(b)", as lines that
// cmd wrote before, the window's row r (1-based) holds "<r>", the rows below it are blank.
// The window shows the rows from WINDOW_TOP (0-based) on, and the cursor is put at ROW and
// COLUMN (1-based) of the window. A ROW past the window's last puts the cursor below it, as
// wine's window console leaves it after the echo of Enter on the last row, or as a window
// that the user scrolled up leaves it: the rows between the window and the cursor's row then
// hold "(b)" too. A ROW of 0 or less (-N) puts it above the window, as a window scrolled down
// past the cursor leaves it: the rows from the cursor's on are blank outside the window. After
// PROGRAM has run as launch.exe runs it, DUMP_FILE gets
// a first line "WINDOW_TOP CURSOR_ROW CURSOR_COLUMN" (0-based, in the buffer) and then every
// row of the buffer without its trailing blanks, in UTF-8. Ends with the program's exit status.
#include "run_program.h"

namespace {

constexpr int COLUMNS_MAX = 256;

void writeRow(HANDLE out, int row, int columns, const wchar_t* text) {
  wchar_t cells[COLUMNS_MAX];
  int n = 0;
  for (; text[n] != 0 && n < columns; ++n) cells[n] = text[n];
  for (int i = n; i < columns; ++i) cells[i] = L' ';
  DWORD done;
  WriteConsoleOutputCharacterW(out, cells, DWORD(columns), COORD{0, SHORT(row)}, &done);
  FillConsoleOutputAttribute(out, 7, DWORD(columns), COORD{0, SHORT(row)}, &done);
}

bool dump(HANDLE out, const wchar_t* path) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static char text[COLUMNS_MAX * 4 + 64];
  int n = wsprintfA(text, "%d %d %d\n", info.srWindow.Top, info.dwCursorPosition.Y,
                    info.dwCursorPosition.X);
  DWORD written;
  WriteFile(file, text, DWORD(n), &written, nullptr);
  int columns = info.dwSize.X < COLUMNS_MAX ? info.dwSize.X : COLUMNS_MAX;
  for (SHORT row = 0; row < info.dwSize.Y; ++row) {
    wchar_t cells[COLUMNS_MAX];
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, cells, DWORD(columns), COORD{0, row}, &read);
    while (read > 0 && cells[read - 1] == L' ') --read;
    n = WideCharToMultiByte(CP_UTF8, 0, cells, int(read), text, sizeof(text) - 1, nullptr, nullptr);
    text[n++] = '\n';
    WriteFile(file, text, DWORD(n), &written, nullptr);
  }
  CloseHandle(file);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 8) {
    helper::say(
        "usage: tall_console.exe BUFFER_ROWS WINDOW_TOP ROW COLUMN TAIL_FILE PROGRAM DUMP_FILE\n");
    return 1;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE out = helper::consoleScreen(&info);
  if (out == INVALID_HANDLE_VALUE) return 1;
  int bufferRows = helper::number(argv[1]);
  int top = helper::number(argv[2]);
  int cursorRow =
      top - 1 + (argv[3][0] == L'-' ? -helper::number(argv[3] + 1) : helper::number(argv[3]));
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns > COLUMNS_MAX ||
      !SetConsoleScreenBufferSize(out, COORD{SHORT(columns), SHORT(bufferRows)})) {
    helper::say("cannot make the buffer\n");
    return 1;
  }
  for (int b = 0; b < bufferRows; ++b) {
    wchar_t text[32] = L"";
    if (b >= top && b < top + rows) wsprintfW(text, L"<%d>", b - top + 1);
    else if (b < cursorRow) wsprintfW(text, L"(%d)", b);
    writeRow(out, b, columns, text);
  }
  // The cursor first: Windows moves the window to a cursor put outside it.
  SetConsoleCursorPosition(out, COORD{SHORT(helper::number(argv[4]) - 1), SHORT(cursorRow)});
  SMALL_RECT window{0, SHORT(top), SHORT(columns - 1), SHORT(top + rows - 1)};
  if (!SetConsoleWindowInfo(out, TRUE, &window)) {
    helper::say("cannot place the window\n");
    return 1;
  }
  int status = helper::runWithTail(argv[5], argv[6]);
  if (!dump(out, argv[7])) {
    helper::say("cannot read the buffer back\n");
    return 1;
  }
  return status;
}
