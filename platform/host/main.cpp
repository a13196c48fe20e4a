/*
 * Installs the host machine, then starts the tool on it.
 */
#include "platform/host/host_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

int main(int argc, char** argv, char** envp) {
  // Static, so it outlives main's frame.
  static platform::HostMachine machine(argc, argv, envp);
  platform::useMachine(machine);
  startUp(toolEntry);
}
