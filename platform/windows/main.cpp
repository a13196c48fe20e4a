// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/windows/windows_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

int main() {
  // Not static: startUp never returns, so main's frame outlives every use.
  platform::WindowsMachine machine;
  platform::useMachine(machine);
  startUp(toolEntry);
}
