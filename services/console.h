// Console output: text items, integer items and line ends, on the screen or, when
// standard output is redirected, as bytes through DOS standard output.
#pragma once

#include <stdint.h>

#include "services/text.h"

struct ConsoleState {
  bool outputIsConsole = false;
  uint8_t lineWidth = 80;  // W: 40 or 80
  uint8_t screenRows = 25;  // H: 25, 43 or 50
  uint8_t windowTop = 1;
  uint8_t windowBottom = 24;
  uint8_t printRow = 1;     // 1-based
  uint8_t printColumn = 1;  // 1-based; lineWidth + 1 when the row is full
  uint8_t textAttribute = 7;
  uint8_t fillAttribute = 7;
  uint8_t redirectedColumn = 1;
  bool modeSwitchPending = false;
  bool scrollPending = false;
  bool screenPrepared = false;
  uint8_t startCursorFirstLine = 6;
  uint8_t startCursorLastLine = 7;
  uint8_t page = 0;
};

void initConsole();
// The standard-output test: a character device that is the console input or output device.
bool handleIsConsole(uint16_t handle);
void setOutputIsConsole(bool isConsole);
void printText(TextView text);
void printLine(TextView text);
void printIntegerLine(int16_t value);
void advancePrintRow();
void closeConsole();

const ConsoleState& consoleState();
void resetConsole();  // the state before initConsole
