#include "services/startup.h"

#include "platform/machine.h"
#include "services/console.h"
#include "services/error_report.h"
#include "services/service_entry.h"
#include "services/text.h"

namespace {
bool ready = false;
constexpr uint16_t STANDARD_OUTPUT = 1;
}  // namespace

void startUp(ToolEntry toolEntry) {
  platform::Machine& m = platform::machine();
  initConsole();
  setUpTextSpace(m.textSpaceArea());
  setOutputIsConsole(handleIsConsole(STANDARD_OUTPUT));
  ready = true;
  toolEntry();
  endProgram();
}

SERVICE_CALLED_BY_TOOL void endProgram() {
  clearErrorCode();
  finishProgram();
}

void finishProgram() { exitToSystem(exitStatus()); }

void exitToSystem(uint8_t status) {
  closeConsole();
  for (;;) platform::machine().terminate(status);
}

bool servicesReady() { return ready; }
