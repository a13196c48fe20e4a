#include "services/error_report.h"

#include "platform/machine.h"
#include "services/startup.h"

namespace {
RuntimeError errorCode = 0;
uint8_t status = 0;
}  // namespace

void raiseRuntimeError(RuntimeError code) {
  errorCode = code;
  status = 255;
  finishProgram();
}

RuntimeError currentErrorCode() { return errorCode; }
uint8_t exitStatus() { return status; }
void clearErrorCode() { errorCode = 0; }
void resetErrorState() {
  errorCode = 0;
  status = 0;
}
