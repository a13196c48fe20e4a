// Start-up and program end.
#pragma once

#include <stdint.h>

using ToolEntry = void (*)();

// Prepares the services, then calls the tool's entry; never comes back.
[[noreturn]] void startUp(ToolEntry toolEntry);
[[noreturn]] void endProgram();     // the tool's normal end: status 0
[[noreturn]] void finishProgram();  // the common end, after a report too
[[noreturn]] void exitToSystem(uint8_t status);

bool servicesReady();
