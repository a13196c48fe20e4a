// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/file_channel.h"

#include "platform/dos_names.h"
#include "services/service_entry.h"

namespace {

using platform::CriticalError;
using platform::DosAnswer;
namespace dos_error = platform::dos_error;
namespace access_mode = platform::access_mode;
namespace critical_error = platform::critical_error;
namespace err = runtime_error;
using platform::isLeadByte;
using platform::isSeparator;
using platform::isTrailByte;
using platform::upperCase;

// A DOS process has 20 handles and the standard devices hold five of them, so the system
// runs out of handles (67) before this pool of records runs out (7).
constexpr uint8_t CHANNELS_MAX = 20;
constexpr int32_t OFFSET_MAX = 2147483647;
constexpr uint16_t FIRST_VERSION_WITH_EXTENDED_ERRORS = 0x0300;

FileChannel channels[CHANNELS_MAX];  // the open channels, in the order they were opened
uint8_t channelCount = 0;
// Asked once, before the first system call of a channel: the extended error has to be
// read right after the failing call, with no other call in between.
uint16_t systemVersion = 0;

platform::Machine& machine() { return platform::machine(); }

uint16_t knownVersion() {
  if (systemVersion == 0) systemVersion = machine().dosVersion();
  return systemVersion;
}

uint16_t extendedErrorIfAny() {
  return knownVersion() >= FIRST_VERSION_WITH_EXTENDED_ERRORS ? machine().extendedError() : 0;
}

bool isSharingOrLockViolation(uint16_t extendedError) {
  return extendedError == dos_error::SHARING_VIOLATION || extendedError == dos_error::LOCK_VIOLATION;
}

// The system refused a transfer, a close or every access of an open.
[[noreturn]] void raiseRefused() {
  raiseRuntimeError(isSharingOrLockViolation(extendedErrorIfAny()) ? err::PERMISSION_DENIED
                                                                   : err::PATH_FILE_ACCESS_ERROR);
}

RuntimeError errorForHardwareFailure(const CriticalError& failure) {
  uint16_t extended = extendedErrorIfAny();
  RuntimeError error = hardwareFailureError(failure, extended);
  // A failure during the reset changes nothing: the disk is write-protected all the same.
  if (failure.code == critical_error::WRITE_PROTECTED && !isSharingOrLockViolation(extended)) {
    machine().resetDiskBuffers();
  }
  return error;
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
      case dos_error::PATH_NOT_FOUND:
        raiseRuntimeError(err::PATH_NOT_FOUND);
      case dos_error::TOO_MANY_OPEN_FILES:
        raiseRuntimeError(err::TOO_MANY_FILES);
      case dos_error::FILE_NOT_FOUND:
        break;
      case dos_error::ACCESS_DENIED:
        if (access == access_mode::READ_ONLY) raiseRefused();
        access = lesserAccess(access);
        continue;
      default:
        raiseRuntimeError(err::PATH_FILE_ACCESS_ERROR);
    }

    DosAnswer created = checked(m.createFile(path));
    if (created.failed) {
      if (created.error == dos_error::ACCESS_DENIED) {
        bool hasExtended = knownVersion() >= FIRST_VERSION_WITH_EXTENDED_ERRORS;
        bool noDirectoryEntry = !hasExtended || m.extendedError() == dos_error::CANNOT_MAKE_DIRECTORY_ENTRY;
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
  bool driveExists(uint8_t drive) override { return !checked(machine().driveFreeSpace(drive)).failed; }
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

bool isForbiddenInName(uint8_t c) {
  switch (c) {
    case '"': case '+': case ',': case ':': case ';': case '<': case '=': case '>': case '[':
    case ']': case '|':
      return true;
    default:
      return c < 32;
  }
}

// The bytes that follow the first byte of a UTF-8 character; 0 for any other byte.
uint8_t utf8ContinuationsAfter(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return 0;
}

bool isUtf8Continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// The components of a full path as they are appended: 8.3 names, "." and "..". Where the
// system keeps names whole, a component that the rules cut is noted. A double-byte character
// is added whole: its trail byte is never read as a separator or any other rule's character.
class PathBuilder {
 public:
  PathBuilder(FullPathResult& r, platform::NameForm form, const uint8_t* leadBytes)
      : r_(r), utf8_(form == platform::NameForm::keptWholeUtf8),
        countsBytes_(form == platform::NameForm::cutToEightThree), leadBytes_(leadBytes) {}

  bool append(uint8_t c) {
    if (r_.length == FULL_PATH_MAX) return false;
    r_.path[r_.length++] = static_cast<char>(c);
    r_.path[r_.length] = 0;
    return true;
  }

  void startComponents() { startComponent(); }

  // One character of the name after the drive and directory; false for a bad name.
  bool add(uint8_t c) {
    // The rest of a UTF-8 character goes where its first byte went.
    if (continuationsLeft_ > 0 && isUtf8Continuation(c)) {
      --continuationsLeft_;
      return droppingCharacter_ || append(c);
    }
    continuationsLeft_ = utf8_ ? utf8ContinuationsAfter(c) : 0;
    droppingCharacter_ = false;
    if (isSeparator(c)) return append(c) && endComponent(false);
    if (isForbiddenInName(c)) return false;
    if (c == '*' || c == '?') wildcard_ = true;
    if (dots_ > 0) {
      if (c != '.' || dots_ == 2) return false;
      dots_ = 2;
      return append(c);
    }
    if (c == '.') {
      if (empty_) {
        dots_ = 1;
        empty_ = false;
        return append(c);
      }
      if (inExtension_) return false;
      inExtension_ = true;
      return append(c);
    }
    return addToName(&c, 1, 1);
  }

  // A double-byte character, both bytes as typed. DOS's 8.3 names hold bytes, so there it
  // takes two places; where names are kept whole it is one character.
  bool addDoubleByte(uint8_t lead, uint8_t trail) {
    continuationsLeft_ = 0;
    droppingCharacter_ = false;
    if (dots_ > 0) return false;
    const uint8_t bytes[2] = {lead, trail};
    return addToName(bytes, 2, countsBytes_ ? 2 : 1);
  }

  // Where the rules look for a separator in what was built, a trail byte is not one. The
  // backslash after the drive is found when no other is.
  uint8_t lastSeparatorBefore(uint8_t end) const {
    uint8_t found = 2;
    for (uint8_t i = 0; i < end; ++i) {
      uint8_t c = static_cast<uint8_t>(r_.path[i]);
      if (isSeparator(c)) {
        found = i;
      } else if (isLeadByte(leadBytes_, c) && i + 1 < end && isTrailByte(static_cast<uint8_t>(r_.path[i + 1]))) {
        ++i;
      }
    }
    return found;
  }

  // At a separator and at the end of the name (`last`): "." goes with the separator typed
  // after it, ".." with the component before it.
  bool endComponent(bool last) {
    if (cut_) (last ? fileCut : folderCut) = true;
    if (dots_ == 1) {
      r_.length = start_;
    } else if (dots_ == 2) {
      // The backslash after the drive (offset 2) stays.
      if (start_ <= 3) return false;
      r_.length = static_cast<uint8_t>(lastSeparatorBefore(static_cast<uint8_t>(start_ - 1)) + 1);
    }
    r_.path[r_.length] = 0;
    r_.lastComponentHasWildcard = dots_ == 0 && wildcard_;
    startComponent();
    return true;
  }

  // A component that the rules cut: a folder on the way, the last one.
  bool folderCut = false;
  bool fileCut = false;

 private:
  // One character of `count` bytes that takes `width` of the 8.3 places: a 9th place of the
  // name starts the extension, which drops what does not fit; a character is never split.
  bool addToName(const uint8_t* bytes, uint8_t count, uint8_t width) {
    if (!inExtension_ && nameCount_ + width > 8) {
      inExtension_ = true;
      cut_ = true;
      if (!append('.')) return false;
    }
    if (inExtension_) {
      if (extensionCount_ + width > 3) {  // dropped
        cut_ = true;
        droppingCharacter_ = true;
        return true;
      }
      extensionCount_ = static_cast<uint8_t>(extensionCount_ + width);
    } else {
      nameCount_ = static_cast<uint8_t>(nameCount_ + width);
    }
    empty_ = false;
    for (uint8_t i = 0; i < count; ++i) {
      if (!append(bytes[i])) return false;
    }
    return true;
  }

  void startComponent() {
    start_ = r_.length;
    nameCount_ = extensionCount_ = dots_ = 0;
    inExtension_ = wildcard_ = cut_ = false;
    empty_ = true;
  }

  FullPathResult& r_;
  const bool utf8_;
  const bool countsBytes_;
  const uint8_t* const leadBytes_;
  uint8_t start_ = 0;
  uint8_t nameCount_ = 0;  // places
  uint8_t extensionCount_ = 0;
  uint8_t dots_ = 0;  // 1 in a "." component, 2 in a ".." component
  bool inExtension_ = false;
  bool wildcard_ = false;
  bool empty_ = true;
  bool cut_ = false;  // a full stop put in, or characters dropped
  uint8_t continuationsLeft_ = 0;  // of the UTF-8 character being added
  bool droppingCharacter_ = false;
};

FullPathResult failedPath(RuntimeError error) {
  FullPathResult r;
  r.error = error;
  return r;
}

}  // namespace

RuntimeError hardwareFailureError(const CriticalError& failure, uint16_t extendedError) {
  if (isSharingOrLockViolation(extendedError)) return err::PERMISSION_DENIED;
  switch (failure.code) {
    case critical_error::WRITE_PROTECTED:
      return err::PERMISSION_DENIED;
    case critical_error::UNKNOWN_UNIT:
      return err::DEVICE_UNAVAILABLE;
    case critical_error::OUT_OF_PAPER:
      return err::OUT_OF_PAPER;
    case critical_error::WRITE_FAULT:
      return err::DEVICE_FAULT;
    case critical_error::NOT_READY:
      return failure.onDiskDrive ? err::DISK_NOT_READY : err::DEVICE_TIMEOUT;
    case critical_error::UNKNOWN_MEDIA:
      return failure.onDiskDrive ? err::DISK_MEDIA_ERROR : err::DEVICE_IO_ERROR;
    default:
      return err::DEVICE_IO_ERROR;
  }
}

void raiseHardwareFailure(const CriticalError& failure) {
  raiseRuntimeError(errorForHardwareFailure(failure));
}

FullPathResult buildFullPath(TextView name, DriveFacts& facts) {
  FullPathResult r;
  uint16_t at = 0;

  const uint8_t* leadBytes = facts.leadByteRanges();
  uint8_t letter;
  if (name.length >= 2 && name.chars[1] == ':' && !isLeadByte(leadBytes, name.chars[0])) {
    letter = upperCase(name.chars[0]);
    at = 2;
  } else {
    letter = static_cast<uint8_t>(facts.currentDrive() + platform::DRIVE_LETTER_OFFSET);
  }
  uint8_t drive = static_cast<uint8_t>(letter - platform::DRIVE_LETTER_OFFSET);
  if (drive == 0 || !facts.driveExists(drive)) return failedPath(err::DEVICE_UNAVAILABLE);
  platform::DirectoryText directory = {};
  bool fromCurrentDirectory = at == name.length || !isSeparator(name.chars[at]);
  if (fromCurrentDirectory && !facts.currentDirectory(drive, directory)) return failedPath(err::DEVICE_UNAVAILABLE);
  directory[platform::DIRECTORY_MAX] = 0;
  platform::NameForm form = facts.nameForm();

  PathBuilder path(r, form, leadBytes);
  path.append(letter);
  path.append(':');
  if (fromCurrentDirectory) {
    path.append('\\');
    for (uint8_t i = 0; directory[i] != 0; ++i) path.append(static_cast<uint8_t>(directory[i]));
    if (path.lastSeparatorBefore(r.length) != r.length - 1) path.append('\\');
  }

  path.startComponents();
  for (; at < name.length; ++at) {
    uint8_t c = name.chars[at];
    if (isLeadByte(leadBytes, c)) {
      // A lead byte with no trail byte after it is no whole character.
      if (at + 1 == name.length || !isTrailByte(name.chars[at + 1])) return failedPath(err::BAD_FILE_NAME);
      ++at;
      if (!path.addDoubleByte(c, name.chars[at])) return failedPath(err::BAD_FILE_NAME);
    } else if (!path.add(upperCase(c))) {
      return failedPath(err::BAD_FILE_NAME);
    }
  }
  if (!path.endComponent(true)) return failedPath(err::BAD_FILE_NAME);
  if (form != platform::NameForm::cutToEightThree) {
    r.cutNameAnswer = path.folderCut ? err::PATH_NOT_FOUND : path.fileCut ? err::FILE_NOT_FOUND : 0;
  }
  return r;
}

SERVICE_CALLED_BY_TOOL(void openBinary(TextView fileName, int16_t channel),
  if (channel < 0 || channel > 255) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
  if (fileName.length == 0) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
  knownVersion();

  SystemDriveFacts facts;
  FullPathResult full = buildFullPath(fileName, facts);
  if (full.error != 0) raiseRuntimeError(full.error);
  if (full.lastComponentHasWildcard) raiseRuntimeError(err::BAD_FILE_NAME);
  if (channel == 0) raiseRuntimeError(err::BAD_FILE_NAME_OR_NUMBER);
  if (findChannel(channel) != nullptr) raiseRuntimeError(err::FILE_ALREADY_OPEN);
  // Another entry may hold the cut name: none is opened, and none is created.
  if (full.cutNameAnswer != 0) raiseRuntimeError(full.cutNameAnswer);

  uint16_t handle = openWithWidestAccess(full.path);
  if (channelCount == CHANNELS_MAX) {
    machine().closeHandle(handle);
    raiseRuntimeError(err::OUT_OF_MEMORY);
  }
  FileChannel& ch = channels[channelCount++];
  ch = FileChannel{};
  ch.channelNumber = static_cast<uint8_t>(channel);
  ch.systemHandle = handle;
)

SERVICE_CALLED_BY_TOOL(void readAt(int16_t channel, int32_t position, void* destination,
                                   uint16_t length),
  FileChannel& ch = prepareTransfer(channel, position);
  DosAnswer answer = checked(machine().readHandle(ch.systemHandle, destination, length));
  uint16_t count = completeTransfer(ch, answer, length);
  if (count < length) {
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (uint16_t i = count; i < length; ++i) bytes[i] = 0;
    ch.atEndOfFile = true;
  }
)

SERVICE_CALLED_BY_TOOL(void writeAt(int16_t channel, int32_t position, const void* source,
                                    uint16_t length),
  FileChannel& ch = prepareTransfer(channel, position);
  // A DOS write of no bytes cuts the file off at the pointer, so none is asked for.
  DosAnswer answer;
  if (length > 0) answer = checked(machine().writeHandle(ch.systemHandle, source, length));
  uint16_t count = completeTransfer(ch, answer, length);
  if (count < length) {
    // The disk is full; the close's own answer cannot change that.
    uint16_t handle = ch.systemHandle;
    removeRecord(ch);
    machine().closeHandle(handle);
    raiseRuntimeError(err::DISK_FULL);
  }
)

SERVICE_CALLED_BY_TOOL(void closeChannel(int16_t channel),
  const FileChannel* ch = findChannel(channel);
  if (ch != nullptr) closeRecord(*ch);
)

void closeAllChannels() {
  while (channelCount > 0) closeRecord(channels[0]);
}

const FileChannel* openChannel(int16_t channel) { return findChannel(channel); }
uint16_t openChannelCount() { return channelCount; }

void resetFileChannels() {
  channelCount = 0;
  systemVersion = 0;
}
