// What the machines on an operating system (Linux, Windows, the page) answer alike: DOS 5.0
// on a PC with no coprocessor, a memory block and a stack that the system manages, no
// divide vector to save, no coprocessor state or text palette to restore, and the DOS
// break flag kept for the program alone.
#pragma once

#include "platform/machine.h"

namespace platform {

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

  void loadTextPalette() override {}

 protected:
  // The command tail as DOS keeps it: at most 127 bytes, then CR.
  uint8_t tail_[128] = {};

 private:
  uint8_t breakChecking_ = 0;
};

}  // namespace platform
