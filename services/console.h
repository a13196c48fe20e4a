// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Console output: text items, integer items and line ends, drawn on the screen when
// standard output is the console, or else written as bytes through DOS standard output.
//
//   printText("Level was    : ");   // the item stays on the open line
//   printIntegerLine(69);           // " 69 " and a line end
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/text.h"

struct CursorShape {
  uint8_t firstScanLine = 6;
  uint8_t lastScanLine = 7;
};

struct ConsoleState {
  bool outputIsConsole = false;
  uint8_t lineWidth = 80;   // 40 or 80, on both paths
  uint8_t screenRows = 25;  // 25, 43 or 50 on the PC; the terminal's rows on the host
  uint8_t windowTop = 1;
  uint8_t windowBottom = 24;  // screenRows - 1: printing never reaches the last row
  uint8_t printRow = 1;       // 1-based
  uint8_t printColumn = 1;    // 1-based; lineWidth + 1 when the row is full
  uint8_t textAttribute = 7;
  uint8_t fillAttribute = 7;
  uint8_t redirectedColumn = 1;  // 1-based column of the standard-output path; wraps at 256
  bool modeSwitchPending = false;
  bool scrollPending = false;
  bool screenPrepared = false;
  CursorShape startCursorShape;
  uint8_t page = 0;  // the display page shown at start
  platform::Adapter adapter = platform::Adapter::cga;
};

// Reads the screen's geometry and the cursor; called once at start-up, on both paths.
void initConsole();
// The standard-output test: a character device that is the console input or output device.
bool handleIsConsole(uint16_t handle);
// Chooses the path for the rest of the run: the screen (true) or standard output.
void setOutputIsConsole(bool isConsole);
void printText(TextView text);
void printLine(TextView text);
void printIntegerLine(int16_t value);
// After a line end that the caller wrote itself through DOS: column 1 of the next row,
// without scrolling.
void advancePrintRow();
// Shows the cursor again where printing stopped, in its shape at start.
void closeConsole();

const ConsoleState& consoleState();
void resetConsole();  // the state before initConsole
