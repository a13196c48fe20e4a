// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/file_channel.h"

#include "services/error_report.h"
#include "services/full_path.h"
#include "services/hardware_failure.h"
#include "services/service_entry.h"

namespace {

using platform::DosAnswer;
namespace dos_error = platform::dos_error;
namespace access_mode = platform::access_mode;
namespace err = runtime_error;

// A DOS process has 20 handles and the standard devices hold five of them, so the system
// runs out of handles (67) before this pool of records runs out (7).
constexpr uint8_t CHANNELS_MAX = 20;
constexpr int32_t OFFSET_MAX = 2147483647;

FileChannel channels[CHANNELS_MAX];  // the open channels, in the order they were opened
uint8_t channelCount = 0;

platform::Machine& machine() { return platform::machine(); }

// The system refused a transfer, a close or every access of an open.
[[noreturn]] void raiseRefused() {
  raiseRuntimeError(isSharingOrLockViolation(extendedErrorIfAny()) ? err::PERMISSION_DENIED
                                                                   : err::PATH_FILE_ACCESS_ERROR);
}

// A hardware failure abandons the step in which the system reported it.
DosAnswer checked(const DosAnswer& answer) {
  if (answer.critical.happened) raiseHardwareFailure(answer.critical);
  return answer;
}

// The handle of a failing close is closed once more before the raise.
void closeHandleOrRaise(uint16_t handle) {
  DosAnswer closed = machine().closeHandle(handle);
  if (closed.critical.happened) {
    RuntimeError error = errorForHardwareFailure(closed.critical);
    machine().closeHandle(handle);
    raiseRuntimeError(error);
  }
  if (closed.failed) raiseRefused();
}

FileChannel* findChannel(int16_t channel) {
  for (uint8_t i = 0; i < channelCount; ++i) {
    if (channels[i].channelNumber == channel) return &channels[i];
  }
  return nullptr;
}

void removeRecord(const FileChannel& channel) {
  uint8_t at = static_cast<uint8_t>(&channel - channels);
  for (uint8_t i = at; i + 1 < channelCount; ++i) channels[i] = channels[i + 1];
  --channelCount;
}

// Unbinds first, so that the end path that follows a failed close does not meet it again.
void closeRecord(const FileChannel& channel) {
  uint16_t handle = channel.systemHandle;
  removeRecord(channel);
  closeHandleOrRaise(handle);
}

uint8_t lesserAccess(uint8_t access) {
  return access == access_mode::READ_WRITE ? access_mode::WRITE_ONLY : access_mode::READ_ONLY;
}

// Opens the file with the widest access the system grants, creating it when it is missing.
// An existing file is never created anew.
uint16_t openWithWidestAccess(const char* path) {
  platform::Machine& m = machine();
  uint8_t access = access_mode::READ_WRITE;
  for (;;) {
    DosAnswer opened = checked(m.openFile(path, access));
    if (!opened.failed) return opened.value;
    switch (opened.error) {
      case dos_error::PATH_NOT_FOUND: raiseRuntimeError(err::PATH_NOT_FOUND);
      case dos_error::TOO_MANY_OPEN_FILES: raiseRuntimeError(err::TOO_MANY_FILES);
      case dos_error::FILE_NOT_FOUND: break;
      case dos_error::ACCESS_DENIED:
        if (access == access_mode::READ_ONLY) raiseRefused();
        access = lesserAccess(access);
        continue;
      default: raiseRuntimeError(err::PATH_FILE_ACCESS_ERROR);
    }

    DosAnswer created = checked(m.createFile(path));
    if (created.failed) {
      if (created.error == dos_error::ACCESS_DENIED) {
        bool noDirectoryEntry = !systemHasExtendedErrors() ||
                                m.extendedError() == dos_error::CANNOT_MAKE_DIRECTORY_ENTRY;
        raiseRuntimeError(noDirectoryEntry ? err::TOO_MANY_FILES : err::PATH_FILE_ACCESS_ERROR);
      }
      raiseRuntimeError(created.error == dos_error::FILE_NOT_FOUND ? err::FILE_NOT_FOUND
                                                                   : err::PATH_FILE_ACCESS_ERROR);
    }
    // The created handle has read-write access; the file is opened again with the access
    // that the sequence has reached.
    closeHandleOrRaise(created.value);
    DosAnswer reopened = checked(m.openFile(path, access));
    if (!reopened.failed) return reopened.value;
    if (reopened.error != dos_error::ACCESS_DENIED) {
      raiseRuntimeError(reopened.error == dos_error::FILE_NOT_FOUND ? err::FILE_NOT_FOUND
                                                                    : err::PATH_FILE_ACCESS_ERROR);
    }
    if (access == access_mode::READ_ONLY) raiseRefused();
    access = lesserAccess(access);
  }
}

// The drive answers of the system; a hardware failure met on the way raises at once.
class SystemDriveFacts final : public DriveFacts {
 public:
  uint8_t currentDrive() override { return machine().currentDrive(); }
  bool driveExists(uint8_t drive) override {
    return !checked(machine().driveFreeSpace(drive)).failed;
  }
  bool currentDirectory(uint8_t drive, platform::DirectoryText& directory) override {
    return !checked(machine().currentDirectory(drive, directory)).failed;
  }
  platform::NameForm nameForm() override { return machine().nameForm(); }
  const uint8_t* leadByteRanges() override { return machine().leadByteRanges(); }
};

// The start of a transfer: the position and channel are checked, then the file pointer is
// moved, only when it does not already stand at the wanted offset.
FileChannel& prepareTransfer(int16_t channel, int32_t position) {
  if (position <= 0) raiseRuntimeError(err::BAD_RECORD_NUMBER);
  FileChannel* found = findChannel(channel);
  if (found == nullptr) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
  FileChannel& ch = *found;
  bool wasInSync = ch.pointerInSync;
  ch.pointerInSync = false;
  int32_t wanted = position - 1;
  if (!wasInSync || wanted != ch.nextOffset) {
    ch.nextOffset = wanted;
    if (checked(machine().movePointer(ch.systemHandle, static_cast<uint32_t>(wanted))).failed) {
      raiseRuntimeError(err::BAD_RECORD_NUMBER);
    }
  }
  return ch;
}

// The end of a transfer: the bytes that moved are counted, then the channel is in sync again.
uint16_t completeTransfer(FileChannel& ch, const DosAnswer& answer, uint16_t length) {
  if (answer.failed) raiseRefused();
  uint16_t count = answer.value < length ? answer.value : length;
  if (count > OFFSET_MAX - ch.nextOffset) raiseRuntimeError(err::BAD_RECORD_NUMBER);
  ch.nextOffset += count;
  ch.atEndOfFile = false;
  ch.pointerInSync = true;
  return count;
}

}  // namespace

SERVICE_CALLED_BY_TOOL(
    void openBinary(TextView fileName, int16_t channel),
    if (channel < 0 || channel > 255) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
    if (fileName.length == 0) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER); learnSystemVersion();

    SystemDriveFacts facts; FullPathResult full = buildFullPath(fileName, facts);
    if (full.error != 0) raiseRuntimeError(full.error);
    if (full.lastComponentHasWildcard) raiseRuntimeError(err::BAD_FILE_NAME);
    if (channel == 0) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
    if (findChannel(channel) != nullptr) raiseRuntimeError(err::FILE_ALREADY_OPEN);
    // Another entry may hold the cut name: none is opened, and none is created.
    if (full.cutNameAnswer != 0) raiseRuntimeError(full.cutNameAnswer);

    uint16_t handle = openWithWidestAccess(full.path); if (channelCount == CHANNELS_MAX) {
      machine().closeHandle(handle);
      raiseRuntimeError(err::OUT_OF_MEMORY);
    } FileChannel& ch = channels[channelCount++];
    ch = FileChannel{}; ch.channelNumber = static_cast<uint8_t>(channel); ch.systemHandle = handle;)

SERVICE_CALLED_BY_TOOL(
    void readAt(int16_t channel, int32_t position, void* destination, uint16_t length),
    FileChannel& ch = prepareTransfer(channel, position);
    DosAnswer answer = checked(machine().readHandle(ch.systemHandle, destination, length));
    uint16_t count = completeTransfer(ch, answer, length); if (count < length) {
      uint8_t* bytes = static_cast<uint8_t*>(destination);
      for (uint16_t i = count; i < length; ++i) bytes[i] = 0;
      ch.atEndOfFile = true;
    })

SERVICE_CALLED_BY_TOOL(
    void writeAt(int16_t channel, int32_t position, const void* source, uint16_t length),
    FileChannel& ch = prepareTransfer(channel, position);
    // A DOS write of no bytes cuts the file off at the pointer, so none is asked for.
    DosAnswer answer;
    if (length > 0) answer = checked(machine().writeHandle(ch.systemHandle, source, length));
    uint16_t count = completeTransfer(ch, answer, length); if (count < length) {
      // The disk is full; the close's own answer cannot change that.
      uint16_t handle = ch.systemHandle;
      removeRecord(ch);
      machine().closeHandle(handle);
      raiseRuntimeError(err::DISK_FULL);
    })

SERVICE_CALLED_BY_TOOL(void closeChannel(int16_t channel),
                       const FileChannel* ch = findChannel(channel);
                       if (ch != nullptr) closeRecord(*ch);)

void closeAllChannels() {
  while (channelCount > 0) closeRecord(channels[0]);
}

const FileChannel* openChannel(int16_t channel) { return findChannel(channel); }
uint16_t openChannelCount() { return channelCount; }

void resetFileChannels() {
  channelCount = 0;
  forgetSystemVersion();
}
