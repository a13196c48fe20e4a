// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// SCREEN.COM: sets up the text screen for a screen test, and writes what the screen shows
// to a file afterwards.
//
//   SCREEN PREP <mode> <rows> <row> <column> [HIDE] [PAGE1] [BREAK]
//       sets the video mode (hexadecimal) with 25, 28, 43 or 50 rows (a graphics mode with
//       the 8x8 font for other than 25), with PAGE1 shows page 1, puts the marker "<r>" at
//       the start of every row r (in a text mode), places the cursor (1-based) and, with
//       HIDE, hides it; DOS's extended Ctrl-Break checking is switched on with BREAK, off
//       without
//   SCREEN DUMP <file>
//       writes one line "mode M columns C rows R page P cursor ROW COLUMN shape FIRST LAST
//       record ROW COLUMN record0 ROW COLUMN break B int0 SEGMENT OFFSET int4 SEGMENT OFFSET
//       keys K typed T" (decimal; cursor and record 0-based, as the BIOS holds them, record0
//       the record of page 0; the Ctrl-Break checking
//       and the divide-error and overflow vectors, which a program must give back; the
//       number of keys in the keyboard buffer, and TYPEKEYS's mark), then the R * C cells
//       of the shown page, two bytes each (character, attribute)
//
// Faults end it with status 1.
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/dos_calls.h"
#include "tests/targets/dos/test_program.h"

using dos_test::closeHandle;
using dos_test::endWith;
using dos_test::offsetOf;
using platform::dos::callDos;
using platform::dos::callVideoBios;
using platform::dos::peekFar;
using platform::dos::peekFarWord;
using platform::dos::pokeFarWord;
using platform::dos::PSP_COMMAND_TAIL;
using platform::dos::PSP_TAIL_LENGTH;
using platform::dos::Registers;

namespace {

constexpr uint16_t BIOS_DATA = 0x40;

// The command tail split at blanks.
char words[8][32];
int wordCount = 0;

void splitTail() {
  // The tail lies in the PSP, in the program's own segment.
  uint16_t psp = platform::dos::codeSegment();
  uint8_t length = peekFar(psp, PSP_TAIL_LENGTH);
  int at = 0;
  for (int i = 0; i < length && peekFar(psp, static_cast<uint16_t>(PSP_COMMAND_TAIL + i)) != 0x0D;
       ++i) {
    char c = static_cast<char>(peekFar(psp, static_cast<uint16_t>(PSP_COMMAND_TAIL + i)));
    if (c == ' ' || c == '\t') {
      if (at > 0) {
        words[wordCount++][at] = 0;
        at = 0;
        if (wordCount == 8) return;
      }
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (at < 31) words[wordCount][at++] = c;
  }
  if (at > 0) words[wordCount++][at] = 0;
}

bool same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

bool option(const char* name) {
  for (int i = 5; i < wordCount; ++i) {
    if (same(words[i], name)) return true;
  }
  return false;
}

int number(const char* s, int base) {
  int v = 0;
  for (; *s != 0; ++s) {
    int d = *s >= '0' && *s <= '9' ? *s - '0' : *s >= 'A' && *s <= 'F' ? *s - 'A' + 10 : -1;
    if (d < 0 || d >= base) endWith(1);
    v = v * base + d;
  }
  return v;
}

bool egaOrBetter() {
  Registers r;
  r.ax = 0x1A00;
  r = callVideoBios(r);
  if ((r.ax & 0xFF) == 0x1A && (r.bx & 0xFF) >= 4 && (r.bx & 0xFF) <= 8) return true;
  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0x0010;
  r = callVideoBios(r);
  return (r.bx & 0xFF) != 0x10;
}

bool vga() {
  Registers r;
  r.ax = 0x1A00;
  r = callVideoBios(r);
  return (r.ax & 0xFF) == 0x1A && ((r.bx & 0xFF) == 7 || (r.bx & 0xFF) == 8);
}

uint8_t mode() { return peekFar(BIOS_DATA, 0x49); }
uint16_t columns() { return peekFarWord(BIOS_DATA, 0x4A); }
uint16_t rows() { return egaOrBetter() ? static_cast<uint16_t>(peekFar(BIOS_DATA, 0x84) + 1) : 25; }
uint16_t screenSegment() { return mode() == 7 ? 0xB000 : 0xB800; }

void prepare() {
  if (wordCount < 5) endWith(1);
  int newMode = number(words[1], 16);
  int newRows = number(words[2], 10);
  int row = number(words[3], 10);
  int column = number(words[4], 10);
  bool text = newMode <= 3 || newMode == 7;
  Registers r;
  if (vga()) {
    r.ax = newRows == 43 ? 0x1201 : 0x1202;  // 350 or 400 lines at the mode set
    r.bx = 0x0030;
    callVideoBios(r);
  }
  r = Registers{};
  r.ax = static_cast<uint16_t>(newMode);
  callVideoBios(r);
  if (text && newRows != 25) {
    r = Registers{};
    r.ax = newRows == 28 ? 0x1111 : 0x1112;  // the 8x14 or the 8x8 font
    callVideoBios(r);
  } else if (!text && newRows != 25) {
    r = Registers{};
    r.ax = 0x1123;  // the 8x8 font in a graphics mode, DL rows
    r.dx = static_cast<uint16_t>(newRows);
    callVideoBios(r);
  }
  if (option("PAGE1")) {
    r = Registers{};
    r.ax = 0x0501;
    callVideoBios(r);
  }
  if (text) {
    uint16_t perRow = columns();
    uint16_t page = peekFarWord(BIOS_DATA, 0x4E);
    for (uint16_t r1 = 1; r1 <= rows(); ++r1) {
      char marker[6];
      int n = 0;
      marker[n++] = '<';
      if (r1 >= 10) marker[n++] = static_cast<char>('0' + r1 / 10);
      marker[n++] = static_cast<char>('0' + r1 % 10);
      marker[n++] = '>';
      for (int i = 0; i < n; ++i) {
        pokeFarWord(screenSegment(), static_cast<uint16_t>(page + ((r1 - 1) * perRow + i) * 2),
                    static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(marker[i])));
      }
    }
  }
  r = Registers{};
  r.ax = 0x0200;
  r.bx = static_cast<uint16_t>(peekFar(BIOS_DATA, 0x62) << 8);
  r.dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
  callVideoBios(r);
  if (option("HIDE")) {
    r = Registers{};
    r.ax = 0x0100;
    r.cx = 0x2000;
    callVideoBios(r);
  }
  r = Registers{};
  r.ax = 0x3301;
  r.dx = option("BREAK") ? 1 : 0;
  callDos(r);
}

uint16_t handle;
uint16_t cells[132];
char line[192];
int lineLength = 0;

void add(const char* s) {
  while (*s != 0) line[lineLength++] = *s++;
}

void addNumber(unsigned v) {
  char digits[6];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  line[lineLength++] = ' ';
  while (n > 0) line[lineLength++] = digits[--n];
}

void addVector(const char* name, uint8_t vector) {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(static_cast<uint16_t>(0x3500 | vector))
               : "memory");
  add(name);
  addNumber(segment);
  addNumber(offset);
}

void writeOut(const void* bytes, uint16_t length) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = length;
  r.dx = offsetOf(bytes);
  r = callDos(r);
  if (r.carry || r.ax != length) endWith(1);
}

void dump() {
  if (wordCount < 2) endWith(1);
  Registers r;
  r.ax = 0x3C00;
  r.dx = offsetOf(words[1]);
  r = callDos(r);
  if (r.carry) endWith(1);
  handle = r.ax;

  uint8_t page = peekFar(BIOS_DATA, 0x62);
  r = Registers{};
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(page << 8);
  r = callVideoBios(r);
  uint16_t record = peekFarWord(BIOS_DATA, static_cast<uint16_t>(0x50 + 2 * page));
  add("mode");
  addNumber(mode());
  add(" columns");
  addNumber(columns());
  add(" rows");
  addNumber(rows());
  add(" page");
  addNumber(page);
  add(" cursor");
  addNumber(r.dx >> 8);
  addNumber(r.dx & 0xFF);
  add(" shape");
  addNumber(r.cx >> 8);
  addNumber(r.cx & 0xFF);
  add(" record");
  addNumber(record >> 8);
  addNumber(record & 0xFF);
  uint16_t record0 = peekFarWord(BIOS_DATA, 0x50);
  add(" record0");
  addNumber(record0 >> 8);
  addNumber(record0 & 0xFF);
  r = Registers{};
  r.ax = 0x3300;
  add(" break");
  addNumber(callDos(r).dx & 0xFF);
  addVector(" int0", 0x00);
  addVector(" int4", 0x04);
  uint16_t head = peekFarWord(BIOS_DATA, 0x1A), tail = peekFarWord(BIOS_DATA, 0x1C);
  uint16_t bufferSize =
      static_cast<uint16_t>(peekFarWord(BIOS_DATA, 0x82) - peekFarWord(BIOS_DATA, 0x80));
  add(" keys");
  addNumber(static_cast<uint16_t>((tail + bufferSize - head) % bufferSize) / 2);
  add(" typed");
  addNumber(peekFar(BIOS_DATA, 0xF0));
  add("\r\n");
  writeOut(line, static_cast<uint16_t>(lineLength));

  uint16_t start = peekFarWord(BIOS_DATA, 0x4E);
  uint16_t cellsPerRow = columns();
  for (uint16_t row = 0; row < rows(); ++row) {
    for (uint16_t c = 0; c < cellsPerRow && c < 132; ++c) {
      cells[c] =
          peekFarWord(screenSegment(), static_cast<uint16_t>(start + (row * cellsPerRow + c) * 2));
    }
    writeOut(cells, static_cast<uint16_t>(cellsPerRow * 2));
  }
  closeHandle(handle);
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  splitTail();
  if (wordCount >= 1 && same(words[0], "PREP")) {
    prepare();
  } else if (wordCount >= 1 && same(words[0], "DUMP")) {
    dump();
  } else {
    endWith(1);
  }
  endWith(0);
}
