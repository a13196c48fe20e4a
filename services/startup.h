// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Start-up and program end.
#pragma once

#include <stdint.h>

#include "services/error_codes.h"

using ToolEntry = void (*)();

// Prepares the services, then calls the tool's entry; never comes back.
[[noreturn]] void startUp(ToolEntry toolEntry);
[[noreturn]] void endProgram();     // the tool's normal end: status 0
[[noreturn]] void finishProgram();  // the common end, after a report too
// Gives everything back (the key prompt first, after an error on the console) and
// returns to the system with this status.
[[noreturn]] void exitToSystem(uint8_t status);
// A failure before the tool's entry: written without a report, status 255.
[[noreturn]] void failStartUp(RuntimeError code);

bool servicesReady();

// The state before start-up; with servicesAreReady, the state that start-up leaves for
// the tool (nothing taken over, no handle the console). For tests.
void resetStartUpState(bool servicesAreReady);
