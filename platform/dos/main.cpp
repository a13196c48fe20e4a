#include "platform/dos/dos_machine.h"
#include "services/startup.h"
#include "tool/tierfix.h"

extern "C" [[noreturn]] void dosMain() {
  platform::DosMachine machine;
  platform::useMachine(machine);
  startUp(toolEntry);
}
