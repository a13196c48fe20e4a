// DOS file handle services.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

namespace platform {

namespace {
DosAnswer refused(uint16_t error) {
  DosAnswer a;
  a.failed = true;
  a.error = error;
  return a;
}
}  // namespace

uint8_t DosMachine::currentDrive() { return 3; }
DosAnswer DosMachine::driveFreeSpace(uint8_t) { return {}; }
DosAnswer DosMachine::currentDirectory(uint8_t, char (&directory)[65]) {
  directory[0] = 0;
  return {};
}
DosAnswer DosMachine::openFile(const char*, uint8_t) { return refused(dos_error::fileNotFound); }
DosAnswer DosMachine::createFile(const char*) { return refused(dos_error::accessDenied); }
DosAnswer DosMachine::closeHandle(uint16_t) { return {}; }
DosAnswer DosMachine::movePointer(uint16_t, uint32_t) { return {}; }
DosAnswer DosMachine::readHandle(uint16_t, void*, uint16_t) { return refused(dos_error::invalidHandle); }
DosAnswer DosMachine::writeHandle(uint16_t, const void*, uint16_t) { return refused(dos_error::invalidHandle); }
uint16_t DosMachine::extendedError() { return 0; }
void DosMachine::resetDiskBuffers() {}

}  // namespace platform
