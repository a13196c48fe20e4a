// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// DOS file handle services on the page's drive C:, which the page's script keeps in
// memory (Module.pc.drive). Each import gives a result (a handle, a byte count) or a DOS
// error code as a negative number. Drive C: is the only drive; its current directory is
// the root. The page's drive has no devices that fail, so there are no critical errors.
#include <emscripten.h>

#include "platform/web/web_machine.h"

// The bodies of EM_JS are JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, pcOpen, (const char* path, int access), { return Module.pc.drive.open(HEAPU8, path, access); });
EM_JS(int, pcCreate, (const char* path), { return Module.pc.drive.create(HEAPU8, path); });
EM_JS(int, pcClose, (int handle), { return Module.pc.drive.close(handle); });
EM_JS(int, pcMove, (int handle, uint32_t offset), { return Module.pc.drive.move(handle, offset >>> 0); });
EM_JS(int, pcRead, (int handle, void* bytes, int length), {
  return Module.pc.drive.read(handle, HEAPU8.subarray(bytes, bytes + length));
});
EM_JS(int, pcWrite, (int handle, const void* bytes, int length), {
  return Module.pc.drive.write(handle, HEAPU8.subarray(bytes, bytes + length));
});
// clang-format on

namespace platform {

DosAnswer WebMachine::answer(int valueOrError) {
  if (valueOrError < 0) return os_answer::refused(static_cast<uint16_t>(-valueOrError));
  return os_answer::succeeded(static_cast<uint16_t>(valueOrError));
}

DosAnswer WebMachine::driveFreeSpace(uint8_t drive) {
  return answer(drive == DRIVE_C ? 0 : -dos_error::INVALID_DRIVE);
}

DosAnswer WebMachine::currentDirectory(uint8_t drive, DirectoryText& directory) {
  directory[0] = 0;
  return answer(drive == DRIVE_C ? 0 : -dos_error::INVALID_DRIVE);
}

DosAnswer WebMachine::openFile(const char* path, uint8_t accessMode) {
  return answer(pcOpen(path, accessMode));
}

DosAnswer WebMachine::createFile(const char* path) { return answer(pcCreate(path)); }

DosAnswer WebMachine::closeHandle(uint16_t handle) { return answer(pcClose(handle)); }

DosAnswer WebMachine::movePointer(uint16_t handle, uint32_t offset) {
  return answer(pcMove(handle, offset));
}

DosAnswer WebMachine::readHandle(uint16_t handle, void* bytes, uint16_t length) {
  return answer(pcRead(handle, bytes, length));
}

DosAnswer WebMachine::writeHandle(uint16_t handle, const void* bytes, uint16_t length) {
  return answer(pcWrite(handle, bytes, length));
}

}  // namespace platform
