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

#include "services/error_codes.h"
#include "services/text.h"

struct FileChannel {
  uint8_t channelNumber = 0;
  uint16_t systemHandle = 0;
  int32_t nextOffset = 0;      // 0-based offset of the next transfer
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
