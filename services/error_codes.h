// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The numbers of the run-time errors and the ids of the messages that report them: what a
// service needs to name a failure, without the report (error_report.h).
#pragma once

#include <stdint.h>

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
