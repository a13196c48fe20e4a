// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The print position as DOS-style console output moves it, and the screen given back and
// taken again around a stop of the program.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

namespace platform {

void forgetTerminalCursor() {
  if (terminal.drawn) terminal.row = terminal.column = -1;
}

// The services move their print position after the report's own line ends: one row down,
// to the window's bottom row at most.
void followConsoleOutput(uint8_t character) {
  if (character == '\n') {
    terminal.printRow =
        terminal.printRow + 1 < terminal.rows - 2 ? terminal.printRow + 1 : terminal.rows - 2;
    terminal.printColumn = 0;
  } else if (character == '\r') {
    terminal.printColumn = 0;
  } else {
    ++terminal.printColumn;
  }
  if (terminal.drawn) {
    terminal.row = terminal.column = -1;
  } else {
    terminal.row = terminal.printRow;
    terminal.column = terminal.printColumn;
  }
}

// The cursor stays where the output is to start. From the last row (outside the window)
// DOS-style output scrolls the whole screen, as on the PC.
void keepConsoleOutputInPrintWindow() {
  if (!terminal.drawn || terminal.regionTop >= 0) return;
  int row = terminal.row;
  int column = terminal.column;
  if (row < 0 || row >= terminal.rows - 1 || column < 0) return;
  Output out;
  claimScreen(out);
}

// Saving and restoring the cursor keeps it in place: setting the region would move it home.
void giveBackScreen() {
  if (terminal.regionTop < 0 && !terminal.cursorHidden) return;
  static const char GIVE_BACK[] =
      "\x1b[0m\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?25h";
  ssize_t ignored = write(STANDARD_OUTPUT, GIVE_BACK, sizeof(GIVE_BACK) - 1);
  (void)ignored;
}

void releaseScreenForStop() {
  if (!terminal.drawn) return;
  giveBackScreen();
  terminal.regionTop = terminal.regionBottom = -1;
  terminal.attribute = -1;
  // Else the end of a run gone on in the background would show the cursor, and reset the
  // scroll region, of whichever job has the terminal then.
  terminal.hiddenAtStop = terminal.cursorHidden;
  terminal.cursorHidden = false;
}

// The lines already shown stay where the shell has moved them; printing goes on from the
// cursor, which becomes the print position.
void takeScreenAfterStop() {
  if (!terminal.drawn) return;  // plain lines go on from where the shell left the cursor
  winsize ws{};
  int row = 0;
  int column = 0;
  if (ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &ws) != 0 || ws.ws_col < terminal.width ||
      ws.ws_row < terminal.rows || !askCursorPosition(row, column)) {
    drawNoMore();
    return;
  }
  terminal.columns = ws.ws_col;
  terminal.terminalRows = ws.ws_row;
  terminal.top = (row > ws.ws_row ? ws.ws_row : row) - 1 - terminal.printRow;
  terminal.row = terminal.column = -1;
  Output out;
  keepRowOnTerminal(out, terminal.printRow);
  if (terminal.claimed) claimScreen(out);
  // Both may have moved the cursor home: output goes on from where the shell left it.
  moveCursor(out, terminal.printRow, column - 1);
  if (terminal.hiddenAtStop) out.add("\x1b[?25l");
  terminal.cursorHidden = terminal.hiddenAtStop;
}

void drawNoMore() {
  if (!terminal.drawn) return;
  terminal.drawn = false;
  terminal.row = terminal.printRow;
  terminal.column = terminal.printColumn;
}

}  // namespace platform
