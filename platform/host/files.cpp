// DOS file handle services on the host file system.
#include "platform/host/host_machine.h"

namespace platform {

namespace {
DosAnswer refused(uint16_t error) {
  DosAnswer a;
  a.failed = true;
  a.error = error;
  return a;
}
}  // namespace

DosAnswer HostMachine::driveFreeSpace(uint8_t drive) {
  return drive == 3 ? DosAnswer{} : refused(dos_error::invalidDrive);
}

DosAnswer HostMachine::currentDirectory(uint8_t, char (&directory)[65]) {
  directory[0] = 0;
  return {};
}

DosAnswer HostMachine::openFile(const char*, uint8_t) { return refused(dos_error::fileNotFound); }
DosAnswer HostMachine::createFile(const char*) { return refused(dos_error::accessDenied); }
DosAnswer HostMachine::closeHandle(uint16_t) { return {}; }
DosAnswer HostMachine::movePointer(uint16_t, uint32_t) { return {}; }
DosAnswer HostMachine::readHandle(uint16_t, void*, uint16_t) { return refused(dos_error::invalidHandle); }
DosAnswer HostMachine::writeHandle(uint16_t, const void*, uint16_t) {
  return refused(dos_error::invalidHandle);
}
void HostMachine::resetDiskBuffers() {}

}  // namespace platform
