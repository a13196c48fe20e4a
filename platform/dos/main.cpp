// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/dos/dos_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

extern "C" [[noreturn]] void dosMain() {
  platform::DosMachine machine;
  platform::useMachine(machine);
  startUp(toolEntry);
}
