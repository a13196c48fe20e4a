// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The PC screen on Windows: the console's screen buffer, seen through its window. Rows and
// columns count from the window's top left corner; lineWidth and screenRows come from the
// window's size.
// Cells take the PC's attributes as they are: the console's colour bits are the PC's.
//
// The buffer is mostly taller than the window, and the rows above the window are the
// console's history. A cursor outside the window at the start (wine's window console leaves
// it one row below after the echo of Enter on the last row; the user may have scrolled the
// window away) brings the window to it, as the console's own output would: every row above
// the cursor, the command line too, stays as it is. From then on the window moves only as
// output moves it: the print window's scroll moves it down the buffer, as the console's own
// output does, and the console moves it itself when output written through the system (the
// error report) passes its last row.
#include "platform/windows/win32.h"

namespace platform {

namespace {

struct Console {
  bool probed = false;
  bool isScreen = false;  // standard output is a console screen buffer that can show the screen
  HANDLE output = INVALID_HANDLE_VALUE;
  SHORT left = 0;  // the window's top left corner in the buffer
  SHORT top = 0;
  int columns = 0;
  int rows = 0;
  int bufferColumns = 0;
  int bufferRows = 0;
  int startRow = 0;  // 0-based, in the window
  int startColumn = 0;
  CONSOLE_CURSOR_INFO foundCursor{};
  volatile bool cursorHidden = false;  // by hideCursor; read by the control handler's thread too
};

Console console;

// The screen path needs room for a 40-column screen and a print window of two rows.
void probeConsole() {
  if (console.probed) return;
  console.probed = true;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleScreenBufferInfo(out, &info))
    return;
  if (!GetConsoleCursorInfo(out, &console.foundCursor)) return;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns < 40 || rows < 3) return;
  SHORT top = info.srWindow.Top;
  if (info.dwCursorPosition.Y > info.srWindow.Bottom)
    top = SHORT(info.dwCursorPosition.Y - (rows - 1));
  if (info.dwCursorPosition.Y < info.srWindow.Top) top = info.dwCursorPosition.Y;
  if (top != info.srWindow.Top) {
    SMALL_RECT window{info.srWindow.Left, top, info.srWindow.Right, SHORT(top + rows - 1)};
    if (!SetConsoleWindowInfo(out, TRUE, &window)) return;
    info.srWindow = window;
  }
  console.isScreen = true;
  console.output = out;
  console.left = info.srWindow.Left;
  console.top = info.srWindow.Top;
  console.columns = columns;
  console.rows = rows > 255 ? 255 : rows;
  console.bufferColumns = info.dwSize.X;
  console.bufferRows = info.dwSize.Y;
  int row = info.dwCursorPosition.Y - info.srWindow.Top;
  int column = info.dwCursorPosition.X - info.srWindow.Left;
  console.startRow = row < 0 ? 0 : row >= console.rows ? console.rows - 1 : row;
  console.startColumn = column < 0 ? 0 : column >= columns ? columns - 1 : column;
}

COORD at(int row, int column) {
  return COORD{SHORT(console.left + column), SHORT(console.top + row)};
}

}  // namespace

bool standardOutputIsScreen() {
  probeConsole();
  return console.isScreen;
}

void windowFollowsCursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console.isScreen || !GetConsoleScreenBufferInfo(console.output, &info)) return;
  int below = info.dwCursorPosition.Y - (console.top + console.rows - 1);
  if (below > 0) console.top = SHORT(console.top + below);
}

VideoMode WindowsMachine::videoMode() {
  probeConsole();
  // A PC text mode has 40 or 80 columns: a window narrower than 80 counts as 40.
  VideoMode m;
  m.mode = 3;
  m.columns = console.isScreen && console.columns < 80 ? 40 : 80;
  return m;
}

// The window's rows are screenRows: the 25, 43 and 50 rows of the PC's adapters do not apply.
uint8_t WindowsMachine::textRows() {
  probeConsole();
  return console.isScreen ? uint8_t(console.rows) : 0;
}

Cursor WindowsMachine::cursor(uint8_t) {
  probeConsole();
  Cursor c;
  if (console.isScreen) {
    c.row = uint8_t(console.startRow);
    c.column = uint8_t(console.startColumn > 255 ? 255 : console.startColumn);
  }
  return c;
}

void WindowsMachine::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  if (!console.isScreen) return;
  // Past the last column, as after a full row: where the PC would show it, at the start of
  // the next row.
  int r = row;
  int c = column;
  if (c >= console.columns) {
    c = r + 1 < console.rows ? 0 : console.columns - 1;
    if (r + 1 < console.rows) ++r;
  }
  SetConsoleCursorPosition(console.output, at(r, c));
}

// The console's own cursor size is kept: showing the cursor is all a shape does here.
void WindowsMachine::setCursorShape(uint8_t, uint8_t) { showCursorAgain(); }

void showCursorAgain() {
  if (!console.cursorHidden) return;
  CONSOLE_CURSOR_INFO shown = console.foundCursor;
  shown.bVisible = TRUE;
  SetConsoleCursorInfo(console.output, &shown);
  console.cursorHidden = false;
}

void WindowsMachine::hideCursor() {
  if (!console.isScreen) return;
  CONSOLE_CURSOR_INFO hidden = console.foundCursor;
  hidden.bVisible = FALSE;
  console.cursorHidden = true;
  SetConsoleCursorInfo(console.output, &hidden);
}

// The console has one cursor: the record of its position is the cursor itself, and output
// that follows starts there.
void WindowsMachine::setCursorRecord(uint8_t, uint8_t row, uint8_t column) {
  if (!console.isScreen) return;
  int c = column >= console.columns ? console.columns - 1 : column;
  SetConsoleCursorPosition(console.output, at(row, c));
}

namespace {
// Buffer rows from..to move, whole, `by` rows down (up when negative): the rows they come to
// are overwritten, and the rows they leave are filled with blanks.
void moveRows(int from, int to, int by, uint8_t fillAttribute) {
  SMALL_RECT moved{0, SHORT(from), SHORT(console.bufferColumns - 1), SHORT(to)};
  CHAR_INFO fill;
  fill.Char.UnicodeChar = L' ';
  fill.Attributes = fillAttribute;
  ScrollConsoleScreenBufferW(console.output, &moved, nullptr, COORD{0, SHORT(from + by)}, &fill);
}
}  // namespace

// Rows top+1..bottom move up one row, whole rows as the console's own output moves them.
// When the region is the print window (all the window's rows but its last), its top row goes
// into the history above it: with room below the window, the window moves down one row and
// takes its last row along; with none, the buffer's rows up to the region's bottom move up
// and the oldest row of the history is lost. The window's last row shows the same in both.
void WindowsMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t, uint8_t fillAttribute) {
  if (!console.isScreen || bottom <= top) return;
  bool printWindow = top == 0 && bottom == console.rows - 2;
  int lastRow = console.top + console.rows - 1;
  if (!printWindow) {
    moveRows(console.top + top + 1, console.top + bottom, -1, fillAttribute);
  } else if (lastRow + 1 < console.bufferRows) {
    moveRows(lastRow, lastRow, 1, fillAttribute);
    ++console.top;
    SMALL_RECT window{console.left, console.top, SHORT(console.left + console.columns - 1),
                      SHORT(lastRow + 1)};
    SetConsoleWindowInfo(console.output, TRUE, &window);
  } else {
    moveRows(1, console.top + bottom, -1, fillAttribute);
  }
}

void WindowsMachine::setTextMode(uint8_t, uint8_t) {
  if (!console.isScreen) return;
  for (int r = 0; r < console.rows; ++r) {
    DWORD done;
    FillConsoleOutputCharacterW(console.output, L' ', DWORD(console.columns), at(r, 0), &done);
    FillConsoleOutputAttribute(console.output, 7, DWORD(console.columns), at(r, 0), &done);
  }
}

// The characters are shown with the glyphs of the program's code page, control codes included
// where the code page's conversion takes the flag for them (UTF-8's and GB18030's do not).
void WindowsMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                                uint16_t count, uint8_t attribute) {
  if (!console.isScreen || column >= console.columns) return;
  CHAR_INFO cells[256];
  int n = count;
  if (n > console.columns - column) n = console.columns - column;
  if (n > 256) n = 256;
  UINT page = byteCodePage();
  DWORD flags = conversionFlags(page, Conversion::glyphsToWide);
  for (int i = 0; i < n; ++i) {
    wchar_t wide = L'?';
    MultiByteToWideChar(page, flags, reinterpret_cast<const char*>(characters + i), 1, &wide, 1);
    cells[i].Char.UnicodeChar = wide;
    cells[i].Attributes = attribute;
  }
  SMALL_RECT area{SHORT(console.left + column), SHORT(console.top + row),
                  SHORT(console.left + column + n - 1), SHORT(console.top + row)};
  WriteConsoleOutputW(console.output, cells, COORD{SHORT(n), 1}, COORD{0, 0}, &area);
}

}  // namespace platform
