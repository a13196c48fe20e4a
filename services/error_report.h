// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The run-time error report: every failing service ends the program here.
//
//   raiseRuntimeError(runtime_error::OVERFLOW);
//   // standard output: CR LF "Overflow in module TIERFIX  at address 0040:1A2B" CR LF
//   // then the common end, exit status 255
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// A run-time error number (below 0x100) or the message id of a fatal condition (0x9000 up).
using RuntimeError = uint16_t;

// High byte: the message class; low byte: an index within the class.
using MessageId = uint16_t;

namespace runtime_error {
inline constexpr RuntimeError ILLEGAL_FUNCTION_CALL = 5;
inline constexpr RuntimeError OVERFLOW = 6;
inline constexpr RuntimeError OUT_OF_MEMORY = 7;
inline constexpr RuntimeError DIVISION_BY_ZERO = 11;
inline constexpr RuntimeError TYPE_MISMATCH = 13;
inline constexpr RuntimeError OUT_OF_STRING_SPACE = 14;
inline constexpr RuntimeError DEVICE_TIMEOUT = 24;
inline constexpr RuntimeError DEVICE_FAULT = 25;
inline constexpr RuntimeError OUT_OF_PAPER = 27;
inline constexpr RuntimeError BAD_FILE_NAME_OR_NUMBER = 52;
inline constexpr RuntimeError FILE_NOT_FOUND = 53;
inline constexpr RuntimeError FILE_ALREADY_OPEN = 55;
inline constexpr RuntimeError DEVICE_IO_ERROR = 57;
inline constexpr RuntimeError DISK_FULL = 61;
inline constexpr RuntimeError BAD_RECORD_NUMBER = 63;
inline constexpr RuntimeError BAD_FILE_NAME = 64;
inline constexpr RuntimeError TOO_MANY_FILES = 67;
inline constexpr RuntimeError DEVICE_UNAVAILABLE = 68;
inline constexpr RuntimeError PERMISSION_DENIED = 70;
inline constexpr RuntimeError DISK_NOT_READY = 71;
inline constexpr RuntimeError DISK_MEDIA_ERROR = 72;
inline constexpr RuntimeError PATH_FILE_ACCESS_ERROR = 75;
inline constexpr RuntimeError PATH_NOT_FOUND = 76;
inline constexpr RuntimeError STRING_SPACE_CORRUPT = 0x9000;
inline constexpr RuntimeError OUT_OF_STACK_SPACE = 0x9007;
inline constexpr RuntimeError DOS_MEMORY_ARENA_ERROR = 0x9803;
inline constexpr RuntimeError FAR_HEAP_CORRUPT = 0x9804;
}  // namespace runtime_error

namespace message_id {
inline constexpr MessageId RUNTIME_ERROR_CLASS = 0x1000;
inline constexpr MessageId UNPRINTABLE_ERROR = 0x10FF;
inline constexpr MessageId HIT_ANY_KEY = 0x8007;
inline constexpr MessageId IN = 0x8008;
inline constexpr MessageId MODULE = 0x800B;
inline constexpr MessageId AT_ADDRESS = 0x800C;
// Codes from here up end without the location and without the key prompt.
inline constexpr MessageId FIRST_MEMORY_CONDITION = 0x9800;
inline constexpr MessageId STARTUP_CLASS = 0x9A00;
inline constexpr MessageId DOS_TOO_OLD = 0x9A04;
inline constexpr MessageId STARTUP_LEAD_IN = 0x9AFF;
inline constexpr MessageId END_OF_CATALOGUE = 0xFFFF;
}  // namespace message_id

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
