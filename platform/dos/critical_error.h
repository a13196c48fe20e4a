// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The run-time services' own critical-error handler (INT 24h): it records a device failure
// met during a DOS call, and every DOS answer of the file services carries that record.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

extern "C" {
// Written by the handler (critical_error.S).
struct CriticalErrorRecord {
  uint8_t happened;
  uint8_t code;
  uint8_t onDiskDrive;
};
extern volatile CriticalErrorRecord criticalErrorRecord;
// major * 256 + minor; from 3.10 on the handler answers "fail", before that "ignore".
extern uint16_t criticalErrorDosVersion;
void criticalErrorHandler();
}

namespace platform::dos {

// Puts the handler in place of DOS's, keeping DOS's for the restore; a second call does nothing.
void installCriticalErrorHandler();
void restoreCriticalErrorHandler();

void clearCriticalError();
// The failure recorded since the last clear, and a clear.
CriticalError takeRecordedCriticalError();

}  // namespace platform::dos
