// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/console.h"

#include "platform/machine.h"
#include "services/hardware_failure.h"
#include "services/service_entry.h"

namespace {

using platform::Adapter;
using platform::STANDARD_OUTPUT;

ConsoleState state;

// screenRows from the number of text rows the adapter reports (0 when it cannot tell): 43 rows need
// an EGA or VGA, 50 rows a VGA; anything else counts as 25. A terminal is not a PC screen:
// it shows as many rows as it has, so the terminal's rows are screenRows.
uint8_t screenRowsFor(uint8_t rows, Adapter adapter) {
  if (adapter == Adapter::terminal) return rows >= 2 ? rows : 25;
  if (rows == 43 && (adapter == Adapter::ega || adapter == Adapter::vga)) return 43;
  if (rows == 50 && adapter == Adapter::vga) return 50;
  return 25;
}

CursorShape underlineShape(uint8_t mode, Adapter adapter) {
  if (mode == 7 || adapter == Adapter::monochrome) return {11, 12};  // 14-line character box
  return {6, 7};
}

// --- screen path

void scrollWindow() {
  platform::machine().scrollUp(state.windowTop - 1, state.windowBottom - 1, state.lineWidth,
                               state.fillAttribute);
}

// Done once, at the first operation that reaches the screen.
void prepareScreen() {
  if (state.screenPrepared) return;
  platform::Machine& m = platform::machine();
  if (state.modeSwitchPending) {
    m.setTextMode(state.lineWidth, state.screenRows);
    state.page = 0;  // the page that a mode set shows
    state.modeSwitchPending = false;
  }
  if (state.scrollPending) {
    scrollWindow();
    state.scrollPending = false;
  }
  if (state.adapter == Adapter::ega || state.adapter == Adapter::vga) m.loadTextPalette();
  m.hideCursor();
  state.screenPrepared = true;
}

void updateCursorRecord() {
  platform::machine().setCursorRecord(state.page, state.printRow - 1, state.printColumn - 1);
}

// Column 1 of the next row; on the window's bottom row (or, defensively, on the last
// screen row) the window scrolls instead, so the last screen row is never written.
void moveToNextRow() {
  state.printColumn = 1;
  if (state.printRow == state.windowBottom || state.printRow == state.screenRows) {
    scrollWindow();
    state.printRow = state.windowBottom;
  } else {
    ++state.printRow;
  }
}

void writeCharsOnScreen(const uint8_t* chars, uint16_t length) {
  if (length == 0) return;
  prepareScreen();
  platform::Machine& m = platform::machine();
  while (length > 0) {
    // A full row moves down only when another character needs a cell.
    if (state.printColumn > state.lineWidth) moveToNextRow();
    uint16_t room = state.lineWidth + 1 - state.printColumn;
    uint16_t run = length < room ? length : room;
    m.writeCells(state.page, state.printRow - 1, state.printColumn - 1, chars, run,
                 state.textAttribute);
    state.printColumn = static_cast<uint8_t>(state.printColumn + run);
    chars += run;
    length = static_cast<uint16_t>(length - run);
    updateCursorRecord();
  }
}

void endLineOnScreen() {
  prepareScreen();
  moveToNextRow();
  updateCursorRecord();
}

// --- standard-output path

// The write's result is not examined (a full disk loses the output), but a hardware failure
// that the system reports while writing ends the run like any other.
void writeToStandardOutput(uint8_t byte) {
  platform::Machine& m = platform::machine();
  m.writeByte(STANDARD_OUTPUT, byte);
  platform::CriticalError failure = m.takeCriticalError();
  if (failure.happened) raiseHardwareFailure(failure);
}

void writeCharsToStandardOutput(const uint8_t* chars, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    writeToStandardOutput(chars[i]);
    ++state.redirectedColumn;
  }
}

void endLineOnStandardOutput() {
  writeToStandardOutput(13);
  writeToStandardOutput(10);
  state.redirectedColumn = 1;
}

// --- both paths

void endLine() {
  if (state.outputIsConsole) {
    endLineOnScreen();
  } else {
    endLineOnStandardOutput();
  }
}

void writeChars(const uint8_t* chars, uint16_t length) {
  if (state.outputIsConsole) {
    writeCharsOnScreen(chars, length);
  } else {
    writeCharsToStandardOutput(chars, length);
  }
}

// Columns already used on the line; on the standard-output path an 8-bit count, so it
// can exceed lineWidth after an item longer than lineWidth.
uint8_t usedColumns() {
  uint8_t column = state.outputIsConsole ? state.printColumn : state.redirectedColumn;
  return static_cast<uint8_t>(column - 1);
}

void fitItem(uint16_t length) {
  uint8_t c = usedColumns();
  bool fits = length < 256 && c <= state.lineWidth && length <= state.lineWidth - c;
  if (!fits && c > 0) endLine();
}

void printItem(const uint8_t* chars, uint16_t length) {
  fitItem(length);
  writeChars(chars, length);
}

}  // namespace

void initConsole() {
  platform::Machine& m = platform::machine();
  platform::VideoMode mode = m.videoMode();
  state.page = mode.page;
  state.adapter = m.adapter();
  state.lineWidth = mode.columns == 40 ? 40 : 80;
  uint8_t rows = m.textRows();
  if (rows == 0) rows = 25;
  state.screenRows = screenRowsFor(rows, state.adapter);
  state.modeSwitchPending =
      !mode.isText || mode.columns != state.lineWidth || rows != state.screenRows;
  state.windowTop = 1;
  state.windowBottom = static_cast<uint8_t>(state.screenRows - 1);

  platform::Cursor cursor = m.cursor(state.page);
  state.printRow = 1;
  state.printColumn = 1;
  if (!state.modeSwitchPending) {
    // A position outside the screen (a terminal wider than lineWidth) is held at its edge.
    uint8_t row =
        cursor.row < state.screenRows ? static_cast<uint8_t>(cursor.row + 1) : state.screenRows;
    uint8_t column = cursor.column < state.lineWidth ? static_cast<uint8_t>(cursor.column + 1)
                                                     : static_cast<uint8_t>(state.lineWidth + 1);
    if (row == state.screenRows) {
      row = state.windowBottom;
      state.scrollPending = true;
    }
    state.printRow = row;
    state.printColumn = column;
  }
  // A hidden cursor has its first scan line below its last; it comes back as an underline.
  if (cursor.firstScanLine > cursor.lastScanLine) {
    state.startCursorShape = underlineShape(mode.mode, state.adapter);
  } else {
    state.startCursorShape = {cursor.firstScanLine, cursor.lastScanLine};
  }
}

bool handleIsConsole(uint16_t handle) {
  uint16_t info = platform::machine().deviceInfo(handle);
  return (info & platform::device_info::IS_CHARACTER_DEVICE) != 0 &&
         (info & (platform::device_info::CONSOLE_INPUT | platform::device_info::CONSOLE_OUTPUT)) !=
             0;
}

void setOutputIsConsole(bool isConsole) { state.outputIsConsole = isConsole; }

SERVICE_CALLED_BY_TOOL(void printText(TextView text), printItem(text.chars, text.length);)

SERVICE_CALLED_BY_TOOL(void printLine(TextView text), printItem(text.chars, text.length);
                       endLine();)

SERVICE_CALLED_BY_TOOL(
    void printIntegerLine(int16_t value),
    // A sign position, at most five digits and a trailing blank.
    uint8_t item[7];
    uint8_t length = 0; int32_t wide = value; item[length++] = wide < 0 ? '-' : ' ';
    // In 32 bits, -32768 has a magnitude.
    uint32_t magnitude = wide < 0 ? static_cast<uint32_t>(-wide) : static_cast<uint32_t>(wide);
    uint8_t digits[5]; uint8_t count = 0; do {
      digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) item[length++] = digits[--count]; item[length++] = ' ';
    printItem(item, length); endLine();)

void advancePrintRow() {
  state.printColumn = 1;
  state.printRow =
      state.printRow + 1 < state.windowBottom ? state.printRow + 1 : state.windowBottom;
}

void closeConsole() {
  if (!state.screenPrepared) return;  // all output went to standard output
  platform::Machine& m = platform::machine();
  m.releaseScreen();
  m.setCursorPosition(state.page, state.printRow - 1, state.printColumn - 1);
  m.setCursorShape(state.startCursorShape.firstScanLine, state.startCursorShape.lastScanLine);
}

const ConsoleState& consoleState() { return state; }
void resetConsole() { state = ConsoleState{}; }
