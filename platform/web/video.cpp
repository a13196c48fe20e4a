// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The PC text screen of the page: its cells, the video BIOS's state and the BIOS's cursor
// record are kept by the page's script (Module.pc.screen), which draws them.
#include <emscripten.h>

#include "platform/web/web_machine.h"

// The bodies of EM_JS are JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, pcColumns, (), { return Module.pc.screen.columns; });
EM_JS(int, pcRows, (), { return Module.pc.screen.rows; });
// Row in the high byte, column in the low byte; the shape likewise, first scan line high.
EM_JS(int, pcCursorPosition, (), { const s = Module.pc.screen; return s.row << 8 | s.column; });
EM_JS(int, pcCursorShape, (), { const s = Module.pc.screen; return s.firstScanLine << 8 | s.lastScanLine; });
EM_JS(void, pcSetCursor, (int row, int column), { Module.pc.screen.setCursor(row, column); });
EM_JS(void, pcSetCursorShape, (int first, int last), { Module.pc.screen.setCursorShape(first, last); });
EM_JS(void, pcScrollUp, (int top, int bottom, int columns, int attribute), {
  Module.pc.screen.scrollUp(top, bottom, columns, attribute);
});
EM_JS(void, pcSetTextMode, (int columns, int rows), { Module.pc.screen.setMode(columns, rows); });
EM_JS(void, pcWriteCells, (int row, int column, const uint8_t* characters, int count, int attribute), {
  Module.pc.screen.writeCells(row, column, HEAPU8.subarray(characters, characters + count), attribute);
});
// clang-format on

namespace platform {

namespace {
constexpr uint8_t HIDDEN_CURSOR = 0x20;  // bit 5 of the first scan line, as on the PC
}

VideoMode WebMachine::videoMode() {
  VideoMode m;
  m.columns = static_cast<uint8_t>(pcColumns());
  m.mode = m.columns == 40 ? 1 : 3;
  return m;
}

uint8_t WebMachine::textRows() { return static_cast<uint8_t>(pcRows()); }

Cursor WebMachine::cursor(uint8_t) {
  int position = pcCursorPosition();
  int shape = pcCursorShape();
  Cursor c;
  c.row = static_cast<uint8_t>(position >> 8);
  c.column = static_cast<uint8_t>(position);
  c.firstScanLine = static_cast<uint8_t>(shape >> 8);
  c.lastScanLine = static_cast<uint8_t>(shape);
  return c;
}

// The page shows one cursor; its BIOS record and its place on the screen are the same.
void WebMachine::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  pcSetCursor(row, column);
}
void WebMachine::setCursorRecord(uint8_t, uint8_t row, uint8_t column) { pcSetCursor(row, column); }

void WebMachine::setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) {
  pcSetCursorShape(firstScanLine, lastScanLine);
}

void WebMachine::hideCursor() { pcSetCursorShape(HIDDEN_CURSOR, 0); }

void WebMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) {
  pcScrollUp(top, bottom, columns, fillAttribute);
}

void WebMachine::setTextMode(uint8_t columns, uint8_t rows) { pcSetTextMode(columns, rows); }

void WebMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                            uint16_t count, uint8_t attribute) {
  pcWriteCells(row, column, characters, count, attribute);
}

}  // namespace platform
