// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The run-time error report: every failing service ends the program here.
//
//   raiseRuntimeError(runtime_error::OVERFLOW);
//   // standard output: CR LF "Overflow in module TIERFIX  at address 0040:1A2B" CR LF
//   // then the common end, exit status 255
#pragma once

#include "platform/machine.h"
#include "services/error_codes.h"

// The message catalogue: entries of a little-endian id followed by its zero-ended text,
// in order, the last id 0xFFFF.
extern const uint8_t* const runtimeMessages;
// The text of the first entry with this id, or nullptr.
const uint8_t* findMessage(MessageId id);

// Each character goes out through DOS direct console output; no line end is added.
// An id with high byte 0 is an error number; an id without an entry writes "Unprintable error".
void writeMessage(MessageId id);
// CR LF, and the console's print position moves to the start of the next row with it.
void writeLineEnd();

[[noreturn]] void raiseRuntimeError(RuntimeError code);
[[noreturn]] void reportRuntimeError();
// What the processor traps and the floating-point fault hook raise, at the point of the fault.
[[noreturn]] void raiseForTrap(platform::Trap trap, const void* faultAddress);

RuntimeError currentErrorCode();
uint8_t exitStatus();
platform::CodeAddress errorLocation();
inline constexpr char MODULE_NAME[9] = "TIERFIX ";  // eight characters, the last a blank

void resetErrorState();  // the state at start: no error, status 0
void clearErrorCode();   // a normal end: no error is being reported
// A failure during start-up, which has no report: the code is kept for the end and
// the status becomes 255.
void setStartUpFailure(RuntimeError code);
