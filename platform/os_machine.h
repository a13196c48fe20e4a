// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the machines on an operating system (Linux, Windows, the page) answer alike: DOS 5.0
// on a PC whose equipment word shows a coprocessor (the processor's own floating point), a
// memory block and a stack that the system manages, no divide vector to save, no
// coprocessor state or text palette to restore, the DOS break flag kept for the program
// alone, and names kept whole (a folder may hold "ROVAKESAVES" beside "ROVAKESA.VES", so a
// name that DOS would cut is refused).
#pragma once

#include <string.h>

#include "platform/machine.h"

namespace platform {

// A file service's answers in DOS's form. A refusal keeps its extended error for DOS
// function 59h (one machine a program, so one record).
namespace os_answer {

inline uint16_t lastExtendedError = 0;
inline constexpr uint16_t FIRST_CRITICAL_EXTENDED_ERROR = 19;  // 19 + the critical-error code

inline DosAnswer succeeded(uint16_t value) {
  DosAnswer a;
  a.value = value;
  return a;
}

inline DosAnswer refused(uint16_t error, uint16_t extendedError) {
  lastExtendedError = extendedError;
  DosAnswer a;
  a.failed = true;
  a.error = error;
  return a;
}

inline DosAnswer refused(uint16_t error) { return refused(error, error); }

// A device failure on a disk drive, failed as DOS fails it once its critical-error handler
// has answered "fail".
inline DosAnswer deviceFailure(uint8_t code) {
  DosAnswer a = refused(dos_error::FAIL_ON_CRITICAL_ERROR, FIRST_CRITICAL_EXTENDED_ERROR + code);
  a.critical.happened = true;
  a.critical.code = code;
  a.critical.onDiskDrive = true;
  return a;
}

}  // namespace os_answer

// The one drive of a machine whose files are those of the working folder (Linux, the page),
// with the root as its current directory.
inline constexpr uint8_t DRIVE_C = 3;
inline constexpr char DRIVE_C_LETTER = DRIVE_C + DRIVE_LETTER_OFFSET;

class OsMachine : public Machine {
 public:
  uint16_t dosVersion() override { return 0x0500; }
  const uint8_t* commandTail() override { return tail_; }
  uint16_t equipmentWord() override { return 0x0002; }

  DosAnswer trimMemoryBlock() override { return {}; }
  DosAnswer growMemoryBlock() override { return {}; }
  bool stackHasRoom(uint16_t) override { return true; }

  void saveDivideTrap() override {}
  void resetFloatingPoint() override {}
  uint8_t breakChecking() override { return breakChecking_; }
  void setBreakChecking(uint8_t on) override { breakChecking_ = on; }

  NameForm nameForm() override { return NameForm::keptWhole; }
  uint16_t extendedError() override { return os_answer::lastExtendedError; }

  void loadTextPalette() override {}

 protected:
  // Takes the command tail made from the system's longer command line. One that would not
  // fit DOS's room is refused whole, as an empty tail (the usage text): cut, it could name
  // another file or read as another level. `bytes` need hold only the first
  // COMMAND_TAIL_MAX + 1 of the `length` bytes: a longer tail is never read.
  void setCommandTail(const uint8_t* bytes, size_t length) {
    if (length > COMMAND_TAIL_MAX) length = 0;
    memcpy(tail_, bytes, length);
    tail_[length] = '\r';
  }

 private:
  uint8_t tail_[COMMAND_TAIL_MAX + 1] = {'\r'};

  uint8_t breakChecking_ = 0;
};

}  // namespace platform
