// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Hardware failures (critical errors) that the system reported during a call, and the
// system's extended error that tells more of a failure.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "services/error_codes.h"

// The system's version is asked once, before the first system call of a channel: the extended
// error has to be read right after the failing call, with no other call in between.
void learnSystemVersion();
bool systemHasExtendedErrors();
// The extended error of the last failing call; 0 on a DOS that has none (before 3.0).
uint16_t extendedErrorIfAny();
bool isSharingOrLockViolation(uint16_t extendedError);
void forgetSystemVersion();  // the state at start

// The error for a failure; extendedError is the system's extended error code, 0 when it has none.
RuntimeError hardwareFailureError(const platform::CriticalError& failure, uint16_t extendedError);
// The error for a failure the system has just reported: asks for the extended error, and
// resets the disk buffers for a write-protected disk.
RuntimeError errorForHardwareFailure(const platform::CriticalError& failure);
// Raises errorForHardwareFailure's error.
[[noreturn]] void raiseHardwareFailure(const platform::CriticalError& failure);
