// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/web/web_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

int main() {
  // Not static: startUp never returns, so main's frame outlives every use.
  platform::WebMachine machine;
  platform::useMachine(machine);
  startUp(toolEntry);
}
