// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// SQUEEZE.COM: runs a program in a memory block smaller than 64 KiB, and checks that the
// program wrote nothing outside its block. Ends with the program's exit status.
//
//   SQUEEZE <paragraphs> <program> [tail]
//   SQUEEZE +<paragraphs> <program> [tail]
//
// Paragraphs are hexadecimal: the size of the program's block, or with "+" the size of its
// file and PSP and that many paragraphs more. The tail is the rest of SQUEEZE's own tail
// after the program's name, passed on as it stands.
//
// DOS gives a program its largest free block. SQUEEZE leaves a hole of the wanted size
// just above itself (the program's copy of the environment takes the hole's first
// paragraphs) and holds all memory above it in one block. That block's first 64 KiB, all
// that a .COM program's segment can reach beyond its own block, are filled with a pattern
// before the run and checked after it (but for the words that DOSBox itself puts at the top
// of the program's segment), and the block is given back, which checks its header. A
// change is written to standard output and ends SQUEEZE with status 253; its own faults
// end it with 254.
#include <stddef.h>
#include <stdint.h>

#include "tests/targets/dos/test_program.h"

using namespace dos_test;

namespace {

constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t PATTERN = 0xA55A;
constexpr uint8_t MEMORY_CHANGED = 253;
constexpr uint8_t SQUEEZE_FAILED = 254;

uint8_t tail[1 + 127 + 1];
char size[8];
char program[80];

[[noreturn]] void fail(const char* what) {
  writeText("SQUEEZE: ");
  writeText(what);
  writeText("\r\n");
  endWith(SQUEEZE_FAILED);
}

bool parseHex(const char* text, uint16_t& value) {
  value = 0;
  if (*text == 0) return false;
  for (; *text != 0; ++text) {
    char c = static_cast<char>(*text | 0x20);
    if (c >= '0' && c <= '9') value = static_cast<uint16_t>(value * 16 + (c - '0'));
    else if (c >= 'a' && c <= 'f') value = static_cast<uint16_t>(value * 16 + (c - 'a' + 10));
    else return false;
  }
  return true;
}

uint16_t allocate(uint16_t paragraphs, uint16_t& largest) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  r = callDos(r);
  largest = r.bx;
  return r.carry ? 0 : r.ax;
}

bool release(uint16_t segment) {
  bool failed;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpopw %%es"
               : "=@ccc"(failed)
               : "r"(segment)
               : "eax", "memory");
  return !failed;
}

// The program's file size in paragraphs, rounded up.
uint16_t fileParagraphs() {
  uint16_t handle;
  if (!openForReading(program, handle)) fail("cannot open the program");
  Registers r;
  r.ax = 0x4202;
  r.bx = handle;
  r = callDos(r);
  uint32_t bytes = uint32_t{r.dx} << 16 | r.ax;
  closeHandle(handle);
  return static_cast<uint16_t>((bytes + 15) / 16);
}

// The paragraphs that DOS takes from the hole for the program's copy of our environment:
// its entries, the word before the program's name, the name, and a block header.
uint16_t environmentCopyParagraphs() {
  uint16_t segment =
      platform::dos::peekFarWord(dataSegment(), platform::dos::PSP_ENVIRONMENT_SEGMENT);
  uint16_t used = 0;
  while (platform::dos::peekFar(segment, used) != 0 ||
         platform::dos::peekFar(segment, static_cast<uint16_t>(used + 1)) != 0)
    ++used;
  used += 2;
  uint16_t name = 0;
  while (program[name] != 0) ++name;
  return static_cast<uint16_t>((used + 2 + name + 1 + 15) / 16 + 1);
}

// Fills, or compares with the pattern, `words` words from segment:0.
void fill(uint16_t segment, uint16_t words) {
  asm volatile("pushw %%es\n\tmovw %w0, %%es\n\txorw %%di, %%di\n\trep stosw\n\tpopw %%es"
               : "+r"(segment), "+c"(words)
               : "a"(PATTERN)
               : "edi", "memory");
}

// Whether the words from segment:0 keep the pattern, but for the frame that DOSBox itself
// writes below the top of the program's segment when it starts the program (a zero word at
// FFFEh and the two words below it, also when that lies outside the program's block): a run
// of at most three changed words whose last one stands at an offset FFFEh from a paragraph.
bool unchanged(uint16_t segment, uint16_t words) {
  constexpr uint16_t DOS_FRAME_WORDS = 3;
  uint32_t first = 0, last = 0, changed = 0;
  for (uint32_t i = 0; i < words; ++i) {
    uint16_t word = platform::dos::peekFarWord(static_cast<uint16_t>(segment + (i >> 3)),
                                               static_cast<uint16_t>((i & 7) * 2));
    if (word == PATTERN) continue;
    if (changed++ == 0) first = i;
    last = i;
  }
  if (changed == 0) return true;
  return last - first < DOS_FRAME_WORDS && (last * 2) % 16 == 0xE;
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  const uint8_t* at = reinterpret_cast<const uint8_t*>(platform::dos::PSP_COMMAND_TAIL);
  at = nextWord(at, size, sizeof(size));
  at = nextWord(at, program, sizeof(program));
  bool aboveFile = size[0] == '+';
  uint16_t wanted;
  if (!parseHex(size + (aboveFile ? 1 : 0), wanted) || program[0] == 0) {
    fail("usage: SQUEEZE [+]<paragraphs> <program> [tail]");
  }
  uint8_t length = 0;
  while (at[length] != '\r' && at[length] != 0 && length < 127) {
    tail[1 + length] = at[length];
    ++length;
  }
  tail[0] = length;
  tail[1 + length] = '\r';
  if (aboveFile) wanted = static_cast<uint16_t>(wanted + fileParagraphs() + PSP_PARAGRAPHS);

  Registers r;
  r.ax = 0x4A00;
  r.bx = 0x1000;
  r = callDos(r);
  if (r.carry) fail("cannot shrink the memory block");
  uint16_t largest;
  uint16_t hole = allocate(static_cast<uint16_t>(wanted + environmentCopyParagraphs()), largest);
  if (hole == 0) fail("too little memory for the hole");
  allocate(0xFFFF, largest);
  uint16_t restSize = largest;
  uint16_t rest = allocate(restSize, largest);
  if (rest == 0) fail("cannot take the memory above the hole");
  uint16_t words = restSize >= 0x1000 ? 0x8000 : static_cast<uint16_t>(restSize * 8);
  fill(rest, words);
  if (!release(hole)) fail("cannot give back the hole");

  if (!runProgram(program, tail)) fail("cannot run the program");
  r = Registers{};
  r.ax = 0x4D00;
  r = callDos(r);
  uint8_t status = static_cast<uint8_t>(r.ax & 0xFF);

  if (!unchanged(rest, words) || !release(rest)) {
    writeText("SQUEEZE: the program changed memory outside its block\r\n");
    endWith(MEMORY_CHANGED);
  }
  endWith(status);
}
