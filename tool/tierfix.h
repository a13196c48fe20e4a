// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// TIERFIX: sets the level stored in a ROVAKE save file.
#pragma once

#include <stdint.h>

#include "services/text.h"

inline constexpr int16_t LEVEL_MIN = 1;
inline constexpr int16_t LEVEL_MAX = 69;
inline constexpr char SAVE_NAME_PREFIX[] = "ROVAKE";
inline constexpr char SAVE_NAME_SUFFIX[] = ".GAM";
inline constexpr int32_t LEVEL_POSITION = 103;  // 1-based byte position of the level word

// The tool's variables for the whole run; they start empty and zero.
struct ToolVariables {
  Text commandLine;
  Text fileName;
  Text levelText;
  int16_t requestedLevel = 0;
  int16_t storedLevel = 0;
};

// The tool's entry, called once the services are ready. Never returns.
[[noreturn]] void toolEntry();

// Opens the save file, shows and replaces its level word. Never returns.
[[noreturn]] void patchLevel(ToolVariables& v);
