// The level patch: replaces the 16-bit level word of the save file.
#include "services/startup.h"
#include "tool/tierfix.h"

void patchLevel(ToolVariables& v) {
  // Accepted; the file patch is not written yet.
  (void)v;
  endProgram();
}
