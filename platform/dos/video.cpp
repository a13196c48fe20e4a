// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The PC text screen: the video BIOS, the BIOS data area and screen memory.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

namespace platform {

using dos::callVideoBios;
using dos::Registers;

namespace {

// The BIOS data area (segment 40h).
constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t BIOS_MODE = 0x49;            // byte: current video mode
constexpr uint16_t BIOS_COLUMNS = 0x4A;         // word: text columns
constexpr uint16_t BIOS_PAGE_OFFSET = 0x4E;     // word: offset of the shown page in screen memory
constexpr uint16_t BIOS_CURSOR_RECORDS = 0x50;  // a word a page: column low, row high
constexpr uint16_t BIOS_LAST_ROW = 0x84;        // byte, EGA and later: text rows - 1

constexpr uint16_t COLOUR_SCREEN = 0xB800;
constexpr uint16_t MONOCHROME_SCREEN = 0xB000;
constexpr uint16_t CGA_STATUS = 0x3DA;      // bit 0: no display (retrace), bit 3: vertical retrace
constexpr uint16_t HIDDEN_CURSOR = 0x2000;  // bit 5 of the first scan line

// What is found out once about the adapter. Constant-initialised: nothing runs at start.
struct Display {
  bool known = false;
  Adapter adapter = Adapter::cga;
  bool monochrome = false;     // the display in use shows mode 7
  bool enhancedColour = true;  // an EGA's colour display shows 350 lines
  uint8_t retrace = 0;         // CGA: 0 not tested yet, 1 shown by the status register, 2 not
};
Display display;

uint8_t lowByte(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t highByte(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// A video BIOS call that may change BP and DS (some BIOSes lose them when scrolling), with
// ES set to the program's own segment for a call that reads a table at ES:DX.
Registers callVideoBiosKeepingSegments(Registers r) {
  bool carry;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushw %%ds\n\t"
      "popw %%es\n\t"
      "int $0x10\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
      :
      : "memory", "cc");
  r.carry = carry;
  return r;
}

void findDisplay() {
  if (display.known) return;
  display.known = true;
  // The VGA BIOS names the display in use.
  Registers r;
  r.ax = 0x1A00;
  r = callVideoBios(r);
  if (lowByte(r.ax) == 0x1A) {
    switch (lowByte(r.bx)) {
      case 0x01:
        display.adapter = Adapter::monochrome;
        display.monochrome = true;
        return;
      case 0x02: display.adapter = Adapter::cga; return;
      case 0x04: display.adapter = Adapter::ega; return;
      case 0x05:
        display.adapter = Adapter::ega;
        display.monochrome = true;
        return;
      case 0x07:
        display.adapter = Adapter::vga;
        display.monochrome = true;
        return;
      case 0x08: display.adapter = Adapter::vga; return;
      case 0x0A:
      case 0x0B:
      case 0x0C: display.adapter = Adapter::cga; return;  // MCGA: 25 rows only
      default: break;                                     // not told: ask as for an EGA
    }
  }
  // The EGA BIOS answers its information call; BL stays 10h on anything older.
  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0x0010;
  r = callVideoBios(r);
  if (lowByte(r.bx) != 0x10) {
    display.adapter = Adapter::ega;
    display.monochrome = highByte(r.bx) != 0;
    uint8_t switches = lowByte(r.cx) & 0x0F;
    display.enhancedColour = switches == 0x03 || switches == 0x09;
    return;
  }
  // Equipment word bits 4-5: 11b is the monochrome adapter.
  uint16_t equipment = dos::callInterrupt<0x11>(Registers{}).ax;
  if ((equipment & 0x30) == 0x30) {
    display.adapter = Adapter::monochrome;
    display.monochrome = true;
  } else {
    display.adapter = Adapter::cga;
  }
}

bool monochromeMode() { return dos::peekFar(BIOS_DATA, BIOS_MODE) == 7; }

uint8_t readStatus() {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(CGA_STATUS));
  return v;
}

// Some CGA-compatible adapters and emulators do not show the retrace in the status register;
// waiting for it there would never end.
bool retraceIsShown() {
  if (display.retrace == 0) {
    display.retrace = 2;
    uint8_t first = readStatus() & 1;
    for (uint16_t i = 0; i < 0xFFFF; ++i) {
      if ((readStatus() & 1) != first) {
        display.retrace = 1;
        break;
      }
    }
  }
  return display.retrace == 1;
}

// On the CGA, screen memory written while the display reads it shows as snow: each cell is
// written in a horizontal retrace, and from the start of a vertical retrace on, at once.
// Gives false once the vertical retrace has begun.
bool waitForHorizontalRetrace() {
  constexpr uint16_t PATIENCE = 0xFFFF;
  uint8_t s = 0;
  for (uint16_t i = 0; i < PATIENCE; ++i) {  // a retrace under way may be too far along
    s = readStatus();
    if ((s & 0x08) != 0) return false;
    if ((s & 0x01) == 0) break;
  }
  for (uint16_t i = 0; i < PATIENCE; ++i) {
    s = readStatus();
    if ((s & 0x08) != 0) return false;
    if ((s & 0x01) != 0) break;
  }
  return true;
}

}  // namespace

VideoMode DosMachine::videoMode() {
  Registers r;
  r.ax = 0x0F00;
  r = callVideoBios(r);
  VideoMode m;
  m.mode = static_cast<uint8_t>(r.ax & 0x7F);
  m.columns = highByte(r.ax);
  m.page = highByte(r.bx);
  m.isText = m.mode <= 3 || m.mode == 7;
  return m;
}

// The EGA and VGA BIOS keep the last row's number in their data area, and their
// character-generator information (INT 10h 1130h) answers from it. The byte is read
// directly: DOSBox's EGA answers the call with 25 rows whatever the font. Older adapters
// have neither and show 25 rows.
uint8_t DosMachine::textRows() {
  findDisplay();
  if (display.adapter != Adapter::ega && display.adapter != Adapter::vga) return 0;
  uint8_t lastRow = dos::peekFar(BIOS_DATA, BIOS_LAST_ROW);
  return lastRow != 0 ? static_cast<uint8_t>(lastRow + 1) : 0;
}

Adapter DosMachine::adapter() {
  findDisplay();
  return display.adapter;
}

Cursor DosMachine::cursor(uint8_t page) {
  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(page << 8);
  r = callVideoBios(r);
  Cursor c;
  c.row = highByte(r.dx);
  c.column = lowByte(r.dx);
  c.firstScanLine = highByte(r.cx);
  c.lastScanLine = lowByte(r.cx);
  return c;
}

void DosMachine::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<uint16_t>(page << 8);
  r.dx = static_cast<uint16_t>(row << 8 | column);
  callVideoBios(r);
}

void DosMachine::setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) {
  Registers r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t>(firstScanLine << 8 | lastScanLine);
  callVideoBios(r);
}

void DosMachine::hideCursor() {
  Registers r;
  r.ax = 0x0100;
  r.cx = HIDDEN_CURSOR;
  callVideoBios(r);
}

// The PC screen is given back as it is: nothing was held.
void DosMachine::releaseScreen() {}

void DosMachine::setCursorRecord(uint8_t page, uint8_t row, uint8_t column) {
  dos::pokeFarWord(BIOS_DATA, static_cast<uint16_t>(BIOS_CURSOR_RECORDS + 2 * (page & 7)),
                   static_cast<uint16_t>(row << 8 | column));
}

void DosMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) {
  Registers r;
  r.ax = 0x0601;
  r.bx = static_cast<uint16_t>(fillAttribute << 8);
  r.cx = static_cast<uint16_t>(top << 8);
  r.dx = static_cast<uint16_t>(bottom << 8 | (columns - 1));
  callVideoBiosKeepingSegments(r);
}

// 43 rows are the 8-by-8 font on 350 lines, 50 rows the same font on a VGA's 400 lines.
void DosMachine::setTextMode(uint8_t columns, uint8_t rows) {
  findDisplay();
  bool tallFont = (rows == 43 || rows == 50) &&
                  (display.adapter == Adapter::ega || display.adapter == Adapter::vga);
  if (display.adapter == Adapter::vga) {
    Registers lines;
    lines.ax = rows == 43 ? 0x1201 : 0x1202;  // 350 or 400 scan lines at the next mode set
    lines.bx = 0x0030;
    callVideoBios(lines);
  }
  Registers r;
  r.ax = display.monochrome ? 0x0007 : (columns == 40 ? 0x0001 : 0x0003);
  callVideoBios(r);
  if (tallFont) {
    r = Registers{};
    r.ax = 0x1112;
    r.bx = 0x0000;
    callVideoBios(r);
  }
}

void DosMachine::loadTextPalette() {
  // Sixteen palette registers and the border, as the BIOS sets them for a text mode.
  static const uint8_t COLOUR[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                     0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
  static const uint8_t COLOUR_200_LINES[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                               0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};
  static const uint8_t MONOCHROME[17] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x10,
                                         0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00};
  findDisplay();
  const uint8_t* table = COLOUR;
  if (monochromeMode()) {
    table = MONOCHROME;
  } else if (display.adapter == Adapter::ega && !display.enhancedColour) {
    table = COLOUR_200_LINES;
  }
  Registers r;
  r.ax = 0x1002;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(table));
  callVideoBiosKeepingSegments(r);
}

void DosMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                            uint16_t count, uint8_t attribute) {
  findDisplay();
  uint16_t segment = monochromeMode() ? MONOCHROME_SCREEN : COLOUR_SCREEN;
  uint16_t columns = dos::peekFarWord(BIOS_DATA, BIOS_COLUMNS);
  uint16_t offset = static_cast<uint16_t>(dos::peekFarWord(BIOS_DATA, BIOS_PAGE_OFFSET) +
                                          (row * columns + column) * 2);
  bool waitForRetrace = display.adapter == Adapter::cga && !monochromeMode() && retraceIsShown();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t cell = static_cast<uint16_t>(attribute << 8 | characters[i]);
    if (waitForRetrace) {
      asm volatile("cli");
      waitForRetrace = waitForHorizontalRetrace();
      dos::pokeFarWord(segment, offset, cell);
      asm volatile("sti");
    } else {
      dos::pokeFarWord(segment, offset, cell);
    }
    offset = static_cast<uint16_t>(offset + 2);
  }
}

}  // namespace platform
