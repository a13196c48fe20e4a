// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Reads the command line, splits it into a save-file name and a level, and either hands
// over to the level patch or shows the usage text.
#include "services/console.h"
#include "services/number.h"
#include "services/startup.h"
#include "tool/tierfix.h"

namespace {

[[noreturn]] void showUsage() {
  printLine("");
  printLine(" TIERFIX <FILENAME> <Level>");
  printLine("");
  printLine("Example :    TIERFIX ROVAKE00.GAM 69");
  printLine("");
  endProgram();
}

}  // namespace

void toolEntry() {
  ToolVariables v;
  v.commandLine = getCommandLine();
  if (textEquals(v.commandLine, "")) showUsage();

  // The name ends at the first blank; a tab does not separate.
  int16_t p = findText(v.commandLine, " ");
  v.fileName = trimTrailing(upperCaseText(leftText(v.commandLine, p)));
  v.levelText = rightText(v.commandLine, textLength(v.commandLine) - p);
  v.requestedLevel = toInteger(numberValue(v.levelText));

  if (v.requestedLevel < LEVEL_MIN) showUsage();
  if (v.requestedLevel > LEVEL_MAX) showUsage();
  if (textEquals(v.fileName, "")) showUsage();
  if (!textEquals(rightText(v.fileName, 4), SAVE_NAME_SUFFIX)) showUsage();
  if (!textEquals(leftText(v.fileName, 6), SAVE_NAME_PREFIX)) showUsage();
  patchLevel(v);
}
