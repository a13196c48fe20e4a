// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The level patch: shows the level word of the save file, writes the requested level in
// its place, reads it back and shows what the file now holds.
#include "services/console.h"
#include "services/file_channel.h"
#include "services/startup.h"
#include "tool/tierfix.h"

// The level word moves straight between storedLevel and the file, so the bytes lie in
// memory as they lie in the file: low byte first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

namespace {
constexpr int16_t SAVE_FILE = 1;
constexpr uint16_t LEVEL_WORD_SIZE = sizeof(int16_t);
}  // namespace

void patchLevel(ToolVariables& v) {
  openBinary(v.fileName, SAVE_FILE);
  readAt(SAVE_FILE, LEVEL_POSITION, &v.storedLevel, LEVEL_WORD_SIZE);
  printText("Level was    : ");
  printIntegerLine(v.storedLevel);
  printLine("");

  v.storedLevel = v.requestedLevel;
  writeAt(SAVE_FILE, LEVEL_POSITION, &v.storedLevel, LEVEL_WORD_SIZE);
  // What is shown is what the file holds now, not what was meant to be written.
  readAt(SAVE_FILE, LEVEL_POSITION, &v.storedLevel, LEVEL_WORD_SIZE);
  printText("Level is now : ");
  printIntegerLine(v.storedLevel);
  // The value once more, alone on its line: the tool's output has always carried it, and
  // scripts that read the output may take that line.
  printIntegerLine(v.storedLevel);
  printLine("");
  printLine("Ready.");
  printLine("");
  closeChannel(SAVE_FILE);
  endProgram();
}
