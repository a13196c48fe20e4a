// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The full path: a name turned into "D:\DIR\NAME.EXT" by DOS's rules before the system sees
// it, from the drive facts that the name needs.
//
//   FullPathResult full = buildFullPath(name, facts);  // full.error is 0 or the error to raise
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/error_codes.h"
#include "services/text.h"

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
  virtual const uint8_t* leadByteRanges() = 0;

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
