// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The binary file channel: a disk file bound to a channel number, read and written at
// 1-based byte positions, with nothing buffered in between.
//
//   openBinary(name, 1);                          // creates the file when it is missing
//   readAt(1, 103, &word, 2);                     // bytes past the end read as zeros
//   writeAt(1, 103, &word, 2);
//   closeChannel(1);
//
// Every failure raises a run-time error and does not return: OUT_OF_MEMORY (no free
// channel record), BAD_FILE_NAME_OR_NUMBER, FILE_NOT_FOUND, FILE_ALREADY_OPEN, DISK_FULL,
// BAD_RECORD_NUMBER, BAD_FILE_NAME, TOO_MANY_FILES, DEVICE_UNAVAILABLE, PERMISSION_DENIED,
// PATH_FILE_ACCESS_ERROR, PATH_NOT_FOUND, or that of a hardware failure.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/error_report.h"
#include "services/text.h"

struct FileChannel {
  uint8_t channelNumber = 0;
  uint16_t systemHandle = 0;
  int32_t nextOffset = 0;  // 0-based offset of the next transfer
  bool pointerInSync = false;  // the system's file pointer stands at nextOffset
  bool atEndOfFile = false;    // the last transfer was a read that came up short
};

void openBinary(TextView fileName, int16_t channel);
void readAt(int16_t channel, int32_t position, void* destination, uint16_t length);
void writeAt(int16_t channel, int32_t position, const void* source, uint16_t length);
void closeChannel(int16_t channel);
void closeAllChannels();

// The record of an open channel, or nullptr; for the tests and the end path.
const FileChannel* openChannel(int16_t channel);
uint16_t openChannelCount();
void resetFileChannels();  // the state at start: no channel open

// --- Hardware failures (critical errors) that the system reported during a call.

// The error for a failure; extendedError is the system's extended error code, 0 when it has none.
RuntimeError hardwareFailureError(const platform::CriticalError& failure, uint16_t extendedError);
// Asks for the extended error, resets the disk buffers for a write-protected disk, raises.
[[noreturn]] void raiseHardwareFailure(const platform::CriticalError& failure);

// --- The full path: a name turned into "D:\DIR\NAME.EXT" before the system sees it.

inline constexpr uint8_t FULL_PATH_MAX = 128;

// What the system says about drives, asked only when the name needs it and in this order:
// the current drive (when the name has no drive), whether the drive exists, and its
// current directory (when the name does not start at the root); then how it keeps names.
// The lead bytes of its character set may be asked at any time.
class DriveFacts {
 public:
  virtual uint8_t currentDrive() = 0;  // 1 is A:
  virtual bool driveExists(uint8_t drive) = 0;
  // Without drive letter and leading backslash, "" for the root; false when unavailable.
  virtual bool currentDirectory(uint8_t drive, platform::DirectoryText& directory) = 0;
  virtual platform::NameForm nameForm() = 0;
  // Of the character set the name is in.
  virtual const uint8_t* leadByteRanges() { return platform::NO_LEAD_BYTES; }

 protected:
  ~DriveFacts() = default;
};

struct FullPathResult {
  RuntimeError error = 0;  // 0, BAD_FILE_NAME or DEVICE_UNAVAILABLE
  uint8_t length = 0;
  char path[FULL_PATH_MAX + 1] = {};  // zero-terminated
  bool lastComponentHasWildcard = false;
  // Where names are kept whole and the rules cut one of the path's components (the path then
  // holds the cut form): the open's answer, as if no entry of that name were there: PATH_NOT_FOUND
  // for a folder, FILE_NOT_FOUND for the file, which is never created.
  RuntimeError cutNameAnswer = 0;
};

// The name must not be empty.
FullPathResult buildFullPath(TextView name, DriveFacts& facts);
