// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The PC screen on the host: the terminal on standard output, driven with VT sequences.
// The print window is the terminal's scroll region, so that nothing written during the run
// (the services' rows, or a report that DOS-style console output scrolls) reaches the last row.
// A terminal that cannot be drawn on (TERM=dumb, no answer to the cursor question, in the
// background) is still the console: the same operations reach it as plain lines.
#include "platform/linux/terminal.h"

namespace platform {

VideoMode LinuxMachine::videoMode() {
  probeTerminal();
  VideoMode m;
  m.mode = 3;
  m.columns = uint8_t(terminal.width);
  return m;
}

// The terminal's rows are screenRows: the 25, 43 and 50 rows of the PC's adapters do not apply.
uint8_t LinuxMachine::textRows() {
  probeTerminal();
  return uint8_t(terminal.rows);
}

Cursor LinuxMachine::cursor(uint8_t) {
  probeTerminal();
  Cursor c;
  if (terminal.drawn) {
    c.row = uint8_t(terminal.startRow);
    c.column = uint8_t(terminal.startColumn > 255 ? 255 : terminal.startColumn);
  }
  return c;
}

void LinuxMachine::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  terminal.printRow = row;
  terminal.printColumn = column;
  if (!terminal.drawn) return;  // plain lines leave the cursor where they end
  Output out;
  // Past the last column, as after a full row: where the PC would show it, at the start of
  // the next row.
  int r = row;
  int c = column;
  if (c >= terminal.columns && r + 1 < terminal.rows) {
    ++r;
    c = 0;
  }
  terminal.row = -1;
  keepRowOnTerminal(out, r);
  moveCursor(out, r, c);
}

// The terminal's own cursor style is kept: showing the cursor is all a shape can do here.
void LinuxMachine::setCursorShape(uint8_t, uint8_t) {
  if (!terminal.drawn) return;
  Output out;
  out.add("\x1b[?25h");
  terminal.cursorHidden = false;
}

void LinuxMachine::hideCursor() {
  if (!terminal.drawn) return;
  Output out;
  claimScreen(out);
  out.add("\x1b[?25l");
  terminal.cursorHidden = true;
}

// The terminal has one cursor: the record of its position is the cursor itself, and output
// that follows starts there.
void LinuxMachine::setCursorRecord(uint8_t, uint8_t row, uint8_t column) {
  terminal.printRow = row;
  terminal.printColumn = column;
  Output out;
  if (!terminal.drawn) {
    advanceTo(out, row, column);
    return;
  }
  keepRowOnTerminal(out, row);
  claimScreen(out);
  moveCursor(out, row, column);
}

// The scroll region moves whole rows, also beyond lineWidth on a terminal wider than 80 columns.
// Plain lines scroll by a line end.
void LinuxMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t, uint8_t fillAttribute) {
  Output out;
  if (!terminal.drawn) {
    out.add("\r\n");
    terminal.column = 0;
    return;
  }
  keepRowOnTerminal(out, bottom);
  claimScreen(out);
  setScrollRegion(out, top, bottom);
  setAttribute(out, fillAttribute);  // the blanks brought in take the current background
  terminal.row = -1;
  moveCursor(out, bottom, 0);
  out.add(
      "\x1b"
      "D");  // index: at the region's bottom the region scrolls up one row
}

void LinuxMachine::setTextMode(uint8_t, uint8_t) {
  if (!terminal.drawn) return;  // always: the mode is the terminal's own size, never switched
  Output out;
  claimScreen(out);
  setAttribute(out, 7);
  out.add("\x1b[H\x1b[2J");
  terminal.row = terminal.column = -1;
}

void LinuxMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                              uint16_t count, uint8_t attribute) {
  Output out;
  if (terminal.drawn) {
    keepRowOnTerminal(out, row);
    claimScreen(out);
    moveCursor(out, row, column);
    setAttribute(out, attribute);
  } else {
    advanceTo(out, row, column);
  }
  for (uint16_t i = 0; i < count; ++i) {
    // A control character would move the terminal's cursor instead of taking a cell.
    uint8_t ch = characters[i];
    out.add(ch < 0x20 || ch == 0x7F ? '?' : char(ch));
  }
  int end = column + count;
  terminal.column = !terminal.drawn || end <= terminal.columns ? end : -1;
  if (terminal.column < 0) terminal.row = -1;
}

void LinuxMachine::releaseScreen() {
  if (!terminal.drawn) return;
  Output out;
  setAttribute(out, 7);
  if (terminal.regionTop >= 0) {
    out.add(
        "\x1b"
        "7\x1b[r\x1b"
        "8");  // the cursor stays where printing ended
    terminal.regionTop = terminal.regionBottom = -1;
  }
  terminal.claimed = false;
}

}  // namespace platform
