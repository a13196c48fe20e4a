// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The terminal on standard output as the Linux machine's screen: what is known of its state, and
// the VT output that drives it. Shared by the files that probe it (terminal_probe.cpp), ask it
// where its cursor is (cursor_question.cpp), write to it (vt_output.cpp), follow the output
// and the stops around the screen operations (output_and_stops.cpp), and make the machine's
// video calls of it (video.cpp).
#pragma once

#include <stddef.h>

#include "platform/linux/linux_machine.h"

namespace platform {

// The terminal as found at start, and what is known of its state since. Rows are the
// tool's, 0-based: a terminal taller than 255 rows holds the tool's screen from `top` on.
struct Terminal {
  bool probed = false;
  bool drawn = false;  // driven with VT sequences; otherwise plain lines
  int input = -1;      // where the terminal's answers are read
  int columns = 0;
  int width = 80;  // the console's lineWidth
  int rows = 25;   // the console's screenRows
  int terminalRows = 0;
  // The terminal's row that is the tool's first: above 0 on a terminal taller than 255
  // rows, and after a stop wherever the shell left the cursor.
  int top = 0;
  int startRow = 0;  // cursor position at start
  int startColumn = 0;
  // Where the terminal's cursor is: -1 when unknown. A column equal to `columns` is the
  // state after writing the last column, where the next character wraps. Plain lines
  // count from where they began.
  int row = -1;
  int column = -1;
  int printRow = 0;  // the services' print position, as they last set it or moved it
  int printColumn = 0;
  int attribute = -1;  // the attribute the current rendition shows; -1 unknown
  int regionTop = -1;  // the scroll region set by us; -1 when it is the whole screen
  int regionBottom = -1;
  bool claimed = false;       // the print window is ours: from the first drawing to the release
  bool cursorHidden = false;  // by us, on the terminal
  bool hiddenAtStop = false;  // to be hidden again when the screen is taken after a stop
};

extern Terminal terminal;

// Finds the terminal and what it can show, once, at the first screen operation.
void probeTerminal();
// Whether the terminfo entry of terminal type `type` is found and has no cursor-position
// question (u7): such a terminal is never asked, and gets plain lines at no wait.
bool entryDeniesCursorQuestion(const char* type);
// The terminal's cursor, 1-based, as it answers the question; false without an answer.
bool askCursorPosition(int& row, int& column);

// Every byte to the terminal, after the lines gathered for standard output.
void writeAll(const char* bytes, size_t length);

// Sequences are gathered here and sent with one write per operation, with no stop between
// the operation's first sequence and its last.
class Output {
 public:
  ~Output() { writeAll(bytes_, length_); }
  void add(const char* s) {
    while (*s != 0) add(*s++);
  }
  void add(char c) {
    if (length_ == sizeof(bytes_)) flush();
    bytes_[length_++] = c;
  }
  void addNumber(int n) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = char('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) add(digits[--count]);
  }
  void flush() {
    writeAll(bytes_, length_);
    length_ = 0;
  }

 private:
  StopsHeld held_{terminal.drawn};
  char bytes_[256];
  size_t length_ = 0;
};

void moveCursor(Output& out, int row, int column);
void advanceTo(Output& out, int row, int column);
void setAttribute(Output& out, uint8_t attribute);
void setScrollRegion(Output& out, int top, int bottom);
void keepRowOnTerminal(Output& out, int row);
void claimScreen(Output& out);

}  // namespace platform
