// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/hardware_failure.h"

#include "services/error_report.h"

namespace {

using platform::CriticalError;
namespace dos_error = platform::dos_error;
namespace critical_error = platform::critical_error;
namespace err = runtime_error;

// The major version sits in the high byte, so 0x0300 is DOS 3.0 and a plain comparison puts
// releases in order.
constexpr uint16_t FIRST_VERSION_WITH_EXTENDED_ERRORS = 0x0300;

uint16_t systemVersion = 0;  // 0 until asked

platform::Machine& machine() { return platform::machine(); }

}  // namespace

void learnSystemVersion() {
  if (systemVersion == 0) systemVersion = machine().dosVersion();
}

bool systemHasExtendedErrors() {
  learnSystemVersion();
  return systemVersion >= FIRST_VERSION_WITH_EXTENDED_ERRORS;
}

// The 0 given on an older DOS is no sharing or lock violation, so callers there judge by the
// failure alone.
uint16_t extendedErrorIfAny() { return systemHasExtendedErrors() ? machine().extendedError() : 0; }

bool isSharingOrLockViolation(uint16_t extendedError) {
  return extendedError == dos_error::SHARING_VIOLATION ||
         extendedError == dos_error::LOCK_VIOLATION;
}

void forgetSystemVersion() { systemVersion = 0; }

RuntimeError hardwareFailureError(const CriticalError& failure, uint16_t extendedError) {
  // Tested before the failure's own code, so a lock violation reported as NOT_READY still gives
  // PERMISSION_DENIED.
  if (isSharingOrLockViolation(extendedError)) return err::PERMISSION_DENIED;
  switch (failure.code) {
    case critical_error::WRITE_PROTECTED: return err::PERMISSION_DENIED;
    case critical_error::UNKNOWN_UNIT: return err::DEVICE_UNAVAILABLE;
    case critical_error::OUT_OF_PAPER: return err::OUT_OF_PAPER;
    case critical_error::WRITE_FAULT: return err::DEVICE_FAULT;
    case critical_error::NOT_READY:
      // The same code gives two errors: a disk drive is not ready, any other device has timed out.
      return failure.onDiskDrive ? err::DISK_NOT_READY : err::DEVICE_TIMEOUT;
    case critical_error::UNKNOWN_MEDIA:
      return failure.onDiskDrive ? err::DISK_MEDIA_ERROR : err::DEVICE_IO_ERROR;
    default: return err::DEVICE_IO_ERROR;
  }
}

// Returns the error instead of raising it, which lets closeHandleOrRaise close the handle once
// more before its raise.
RuntimeError errorForHardwareFailure(const CriticalError& failure) {
  // Read first, because the buffer reset below is a system call too and would come between the
  // failure and its extended error.
  uint16_t extended = extendedErrorIfAny();
  RuntimeError error = hardwareFailureError(failure, extended);
  // A failure during the reset changes nothing: the disk is write-protected all the same.
  if (failure.code == critical_error::WRITE_PROTECTED && !isSharingOrLockViolation(extended)) {
    machine().resetDiskBuffers();
  }
  return error;
}

void raiseHardwareFailure(const CriticalError& failure) {
  raiseRuntimeError(errorForHardwareFailure(failure));
}
