// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Which standard handles are the terminal, the terminal's size, and whether it can be drawn
// on; the state that the screen operations start from.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

namespace platform {

Terminal terminal;

namespace {

constexpr int ROWS_MAX = 255;  // the services count rows in 8 bits

// Whether each standard handle is a terminal, as the question of its size answered: 1 or
// 0, -1 while not asked.
int handleIsTerminal[3] = {-1, -1, -1};

bool askSize(int fd, winsize& ws) {
  bool answered = ioctl(fd, TIOCGWINSZ, &ws) == 0;
  if (answered || errno == ENOTTY) handleIsTerminal[fd] = answered;
  return answered;
}

// The terminal's size from whichever standard handle is a terminal; 0 when none is.
// `fromOutput` tells whether standard output answered.
winsize terminalSize(bool& fromOutput) {
  winsize ws{};
  fromOutput = false;
  // Output that cannot be a terminal (a file, a pipe, the null device) has no screen to fit.
  if (!mayBeTerminal(STANDARD_OUTPUT)) return ws;
  const int handles[] = {1, 2, 0};
  for (int fd : handles) {
    if (askSize(fd, ws) && ws.ws_col != 0) {
      fromOutput = fd == STANDARD_OUTPUT;
      return ws;
    }
  }
  fromOutput = false;
  return winsize{};
}

// Where the answers of the terminal on standard output are read: standard output itself
// when it can be read, else the terminal opened once more.
int openAnswerChannel() {
  if ((fcntl(STANDARD_OUTPUT, F_GETFL) & O_ACCMODE) == O_RDWR) return STANDARD_OUTPUT;
  const char* name = ttyname(STANDARD_OUTPUT);
  return name == nullptr ? -1 : keptAboveStandardHandles(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
}

bool inForeground() { return tcgetpgrp(STANDARD_OUTPUT) == getpgrp(); }

// The terminal can be drawn on when it knows VT sequences, the program is in the
// foreground, it has room for lineWidth columns and a print window of two rows or more (a
// scroll region needs two), and it says where its cursor is (1-based `row` and `column`).
// A type whose terminfo entry has no cursor-position question is not asked: a terminal that
// answers nothing would cost the whole wait for its answers.
bool canDraw(const winsize& ws, int& row, int& column) {
  const char* type = getenv("TERM");
  if (type == nullptr || type[0] == 0 || strcmp(type, "dumb") == 0 ||
      entryDeniesCursorQuestion(type)) {
    return false;
  }
  if (!inForeground()) return false;
  if (ws.ws_col < 40 || ws.ws_row < 3) return false;
  return askCursorPosition(row, column);
}

}  // namespace

void probeTerminal() {
  if (terminal.probed) return;
  terminal.probed = true;
  bool fromOutput = false;
  winsize ws = terminalSize(fromOutput);
  terminal.columns = ws.ws_col;
  terminal.width = ws.ws_col != 0 && ws.ws_col < 80 ? 40 : 80;  // a PC text mode has 40 or 80
  terminal.rows = ws.ws_row < 2 ? 25 : ws.ws_row > ROWS_MAX ? ROWS_MAX : ws.ws_row;
  terminal.row = terminal.column = 0;  // plain lines count from where they begin
  if (!isTerminal(STANDARD_OUTPUT)) return;
  StopsHeld held;
  terminal.input = openAnswerChannel();
  if (!fromOutput && ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &ws) != 0) return;
  int row = 0;
  int column = 0;
  if (!canDraw(ws, row, column)) return;
  terminal.drawn = true;
  terminal.terminalRows = ws.ws_row;
  terminal.columns = ws.ws_col;
  terminal.width = ws.ws_col < 80 ? 40 : 80;
  terminal.rows = ws.ws_row > ROWS_MAX ? ROWS_MAX : ws.ws_row;
  // The cursor's row is the start row; on a terminal taller than the tool's screen, as low
  // as the screen allows.
  int cursorRow = (row > ws.ws_row ? ws.ws_row : row) - 1;
  int lowest = ws.ws_row - terminal.rows;
  terminal.top = cursorRow < lowest ? cursorRow : lowest;
  terminal.startRow = cursorRow - terminal.top;
  terminal.startColumn = column > terminal.columns ? terminal.columns - 1 : column - 1;
  terminal.row = terminal.printRow = terminal.startRow;
  terminal.column = terminal.printColumn = terminal.startColumn;
}

bool drawingOnTerminal() { return terminal.drawn; }

bool isTerminal(int fd) {
  if (fd >= 0 && fd <= 2 && handleIsTerminal[fd] >= 0) return handleIsTerminal[fd] == 1;
  if (fd >= 0 && fd <= 2 && !mayBeTerminal(fd)) return false;
  return isatty(fd);
}

}  // namespace platform
