// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The VT sequences of the screen operations, and where they leave the terminal's cursor.
#include <errno.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

namespace platform {

void writeAll(const char* bytes, size_t length) {
  flushStandardOutput();
  while (length > 0) {
    ssize_t n = write(STANDARD_OUTPUT, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal has gone: nothing more can be shown
    }
    bytes += n;
    length -= size_t(n);
  }
}

void moveCursor(Output& out, int row, int column) {
  if (terminal.row == row && terminal.column == column) return;
  if (column >= terminal.columns) column = terminal.columns - 1;
  out.add("\x1b[");
  out.addNumber(terminal.top + row + 1);
  out.add(';');
  out.addNumber(column + 1);
  out.add('H');
  terminal.row = row;
  terminal.column = column;
}

// Plain lines reach a position below or to the right with line ends and blanks.
void advanceTo(Output& out, int row, int column) {
  if (terminal.row < row) {
    for (; terminal.row < row; ++terminal.row) out.add("\r\n");
    terminal.column = 0;
  }
  if (column < terminal.column) {
    out.add('\r');
    terminal.column = 0;
  }
  for (; terminal.column < column; ++terminal.column) out.add(' ');
}

// A PC attribute as a rendition: colours 0-7 in the PC's order (blue, green, red bits),
// bit 3 bright, bits 4-6 the background. 7 is the terminal's normal rendition.
void setAttribute(Output& out, uint8_t attribute) {
  if (terminal.attribute == attribute) return;
  terminal.attribute = attribute;
  if (attribute == 7) {
    out.add("\x1b[0m");
    return;
  }
  // Not reached from the tool: the services write and fill with attribute 7 alone.
  auto ansi = [](int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; };
  out.add("\x1b[0;");
  if ((attribute & 0x08) != 0) out.add("1;");
  out.add('3');
  out.addNumber(ansi(attribute & 7));
  out.add(";4");
  out.addNumber(ansi(attribute >> 4 & 7));
  out.add('m');
}

// Setting the region moves the cursor home, the terminal's first row: the cursor is saved
// and restored around it, so that it stays on the print row should the program stop before
// its next operation, and the shell's text for the stop comes there. The region never
// reaches the terminal's last row, wherever the tool's rows lie on it. A region from the
// window's first row starts at the terminal's first: where the tool's rows lie lower (a
// terminal taller than 255 rows, or after a stop) the earlier output above them scrolls
// with them, into the terminal's history in order, rather than stay while the rows that
// leave the window's top are lost.
void setScrollRegion(Output& out, int top, int bottom) {
  if (terminal.regionTop == top && terminal.regionBottom == bottom) return;
  int first = top == 0 ? 0 : terminal.top + top;
  int last = terminal.top + bottom;
  out.add(
      "\x1b"
      "7\x1b[");
  out.addNumber((first < 0 ? 0 : first) + 1);
  out.add(';');
  out.addNumber((last > terminal.terminalRows - 2 ? terminal.terminalRows - 2 : last) + 1);
  out.add(
      "r\x1b"
      "8");
  terminal.regionTop = top;
  terminal.regionBottom = bottom;
}

// After a stop the tool's rows may lie lower on the terminal than the tool's screen has
// room for: as the print position comes to a row of the window below the terminal's
// last-but-one, the window scrolls up on the terminal instead, and its rows move up with it.
void keepRowOnTerminal(Output& out, int row) {
  int over = terminal.top + row - (terminal.terminalRows - 2);
  if (over <= 0 || row > terminal.rows - 2) return;
  out.add("\x1b[1;");  // from the terminal's first row, as setScrollRegion
  out.addNumber(terminal.terminalRows - 1);
  out.add("r\x1b[");
  out.addNumber(terminal.terminalRows - 1);
  out.add(";1H");
  for (int i = 0; i < over; ++i)
    out.add(
        "\x1b"
        "D");
  terminal.top -= over;
  out.add("\x1b[r");
  terminal.regionTop = terminal.regionBottom = -1;
  terminal.row = terminal.column = -1;
}

// From the first drawing on, the scroll region is the print window: rows 1 to screenRows - 1.
void claimScreen(Output& out) {
  terminal.claimed = true;
  if (terminal.regionTop < 0) setScrollRegion(out, 0, terminal.rows - 2);
}

}  // namespace platform
