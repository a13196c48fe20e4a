// What the machines on an operating system (Linux, Windows, the page) answer alike: DOS 5.0
// on a PC with no coprocessor, a memory block and a stack that the system manages, no
// divide vector to save, no coprocessor state or text palette to restore, and the DOS
// break flag kept for the program alone.
#pragma once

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
  DosAnswer a = refused(dos_error::failOnCriticalError, FIRST_CRITICAL_EXTENDED_ERROR + code);
  a.critical.happened = true;
  a.critical.code = code;
  a.critical.onDiskDrive = true;
  return a;
}

}  // namespace os_answer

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

  uint16_t extendedError() override { return os_answer::lastExtendedError; }

  void loadTextPalette() override {}

 protected:
  // The command tail as DOS keeps it: at most 127 bytes, then CR.
  uint8_t tail_[128] = {};

 private:
  uint8_t breakChecking_ = 0;
};

}  // namespace platform
