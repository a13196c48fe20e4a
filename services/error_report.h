// The run-time error report: every failing service ends the program here.
#pragma once

#include <stdint.h>

// A run-time error number (below 0x100) or the message id of a fatal condition (0x9000 up).
using RuntimeError = uint16_t;

namespace runtime_error {
inline constexpr RuntimeError illegalFunctionCall = 5;
inline constexpr RuntimeError overflow = 6;
inline constexpr RuntimeError outOfMemory = 7;
inline constexpr RuntimeError divisionByZero = 11;
inline constexpr RuntimeError typeMismatch = 13;
inline constexpr RuntimeError outOfStringSpace = 14;
inline constexpr RuntimeError deviceTimeout = 24;
inline constexpr RuntimeError deviceFault = 25;
inline constexpr RuntimeError outOfPaper = 27;
inline constexpr RuntimeError badFileNameOrNumber = 52;
inline constexpr RuntimeError fileNotFound = 53;
inline constexpr RuntimeError fileAlreadyOpen = 55;
inline constexpr RuntimeError deviceIoError = 57;
inline constexpr RuntimeError diskFull = 61;
inline constexpr RuntimeError badRecordNumber = 63;
inline constexpr RuntimeError badFileName = 64;
inline constexpr RuntimeError tooManyFiles = 67;
inline constexpr RuntimeError deviceUnavailable = 68;
inline constexpr RuntimeError permissionDenied = 70;
inline constexpr RuntimeError diskNotReady = 71;
inline constexpr RuntimeError diskMediaError = 72;
inline constexpr RuntimeError pathFileAccessError = 75;
inline constexpr RuntimeError pathNotFound = 76;
inline constexpr RuntimeError stringSpaceCorrupt = 0x9000;
inline constexpr RuntimeError outOfStackSpace = 0x9007;
inline constexpr RuntimeError dosMemoryArenaError = 0x9803;
inline constexpr RuntimeError farHeapCorrupt = 0x9804;
}  // namespace runtime_error

[[noreturn]] void raiseRuntimeError(RuntimeError code);

RuntimeError currentErrorCode();
uint8_t exitStatus();
void resetErrorState();  // the state at start: no error, status 0
void clearErrorCode();  // a normal end: no error is being reported
