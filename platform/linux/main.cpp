// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/linux/linux_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

int main(int argc, char** argv, char** envp) {
  // Not static: startUp never returns, so main's frame outlives every use. A guarded local
  // static would pull the C++ exception runtime into the program.
  platform::LinuxMachine machine(argc, argv, envp);
  platform::useMachine(machine);
  startUp(toolEntry);
}
