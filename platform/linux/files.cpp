// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// DOS file handle services on the Linux file system. Standard output's gathered lines are
// written before each, so that they come in order against the file's changes.
//
// Drive C: is the working directory, and its current directory is the root; every other
// drive letter is an invalid drive. The path is upper-case, as DOS made it, but the command
// line still shows each component as typed: the entry spelled as typed is the one opened;
// else the one entry that differs from it only in case; two or more such entries (twins)
// are refused, a file with access denied and a folder with path not found, since which one
// was meant cannot be told. A new file is created under the name the path holds. Paths are
// relative to the working directory. The handle is the file descriptor.
//
// errno as DOS answers. An ordinary error fails the call with the DOS error code; a device
// failure is a critical error (on a disk drive) and fails the call with DOS error 83 (fail on
// INT 24h), as DOS does after its critical-error handler answered "fail". The extended error
// is the DOS error, or 19 + the critical-error code. The answers are the names of
// platform/machine.h's dos_error and, for a critical error, critical_error.
//
//   errno                                   call                 answer
//   ENOENT                                  open, create         FILE_NOT_FOUND when the folder
//                                                                exists, else PATH_NOT_FOUND
//   ENOTDIR, ENAMETOOLONG, ELOOP            open, create         PATH_NOT_FOUND
//   EMFILE, ENFILE                          open, create         TOO_MANY_OPEN_FILES
//   EACCES, EPERM, EISDIR, ETXTBSY,         any                  ACCESS_DENIED
//     a folder, FIFO or socket opened
//   EBADF (no such access on the handle)    read, write          ACCESS_DENIED
//   ENOSPC, EDQUOT                          create               ACCESS_DENIED, extended error
//                                                                CANNOT_MAKE_DIRECTORY_ENTRY
//   ENOSPC, EDQUOT, EFBIG                   write                no error: fewer bytes written
//                                                                (a part written is put back)
//   EBADF                                   move, close          INVALID_HANDLE
//   EINVAL                                  move                 INVALID_FUNCTION
//   EROFS                                   any                  critical WRITE_PROTECTED
//   ENXIO, ENODEV, ENOMEDIUM                any                  critical NOT_READY
//   EMEDIUMTYPE                             any                  critical UNKNOWN_MEDIA
//   EIO; ENOSPC, EDQUOT when syncing        any                  critical GENERAL_FAILURE
//   anything else                           any                  GENERAL_FAILURE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/linux/linux_machine.h"

namespace platform {

namespace {

using os_answer::deviceFailure;
using os_answer::refused;
using os_answer::succeeded;

enum class Call : uint8_t { open, create, move, transfer, close };

// The table at the top of this file. ENOENT is decided by the caller, which knows the path.
DosAnswer answerForErrno(int e, Call call) {
  switch (e) {
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return refused(dos_error::PATH_NOT_FOUND);
    case EMFILE:
    case ENFILE: return refused(dos_error::TOO_MANY_OPEN_FILES);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return refused(dos_error::ACCESS_DENIED);
    case EBADF:
      return refused(call == Call::transfer ? dos_error::ACCESS_DENIED : dos_error::INVALID_HANDLE);
    case ENOSPC:
    case EDQUOT:
      if (call == Call::create)
        return refused(dos_error::ACCESS_DENIED, dos_error::CANNOT_MAKE_DIRECTORY_ENTRY);
      return deviceFailure(critical_error::GENERAL_FAILURE);
    case EROFS: return deviceFailure(critical_error::WRITE_PROTECTED);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return deviceFailure(critical_error::NOT_READY);
    case EMEDIUMTYPE: return deviceFailure(critical_error::UNKNOWN_MEDIA);
    case EIO: return deviceFailure(critical_error::GENERAL_FAILURE);
    case EINVAL:
      if (call == Call::move) return refused(dos_error::INVALID_FUNCTION);
      return refused(dos_error::GENERAL_FAILURE);
    default: return refused(dos_error::GENERAL_FAILURE);
  }
}

// Relative to the working directory, each component as long as DOS's (at most 128
// characters, each of at most 4 bytes in UTF-8), so that the path touches one page of the
// stack.
struct LinuxPath {
  size_t length = 0;
  size_t folderLength = 0;  // the folder that holds the last component
  char text[128 * 4 + 1];
};

bool appendTo(LinuxPath& p, const char* chars, size_t n) {
  if (p.length + n + 1 > sizeof(p.text)) return false;
  memcpy(p.text + p.length, chars, n);
  p.length += n;
  p.text[p.length] = 0;
  return true;
}

char** typedWords = nullptr;

bool isBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// A name as typed, its components as the full path lays them out (the drive left out, "."
// dropped, ".." taking the component before it), into `out`; false where it does not fit.
bool laidOut(const char* part, size_t n, char* out, size_t size) {
  size_t at = n >= 2 && part[1] == ':' ? 2 : 0;
  size_t length = 0;
  while (at < n) {
    size_t end = at;
    while (end < n && !isSeparator(uint8_t(part[end]))) ++end;
    size_t m = end - at;
    if (m == 2 && part[at] == '.' && part[at + 1] == '.') {
      while (length > 0 && out[length - 1] != '\\') --length;
      if (length > 0) --length;
    } else if (m > 0 && !(m == 1 && part[at] == '.')) {
      if (length + (length > 0) + m >= size) return false;
      if (length > 0) out[length++] = '\\';
      memcpy(out + length, part + at, m);
      length += m;
    }
    at = end + 1;
  }
  out[length] = 0;
  return true;
}

bool sameAsLaidOut(const char* typed, const char* components) {
  for (; *typed != 0 && *components != 0; ++typed, ++components) {
    bool separators = *typed == '\\' && isSeparator(uint8_t(*components));
    if (!separators && upperCase(uint8_t(*typed)) != uint8_t(*components)) return false;
  }
  return *typed == *components;
}

// The components of the full path (after "C:\\") as typed: the word of the command line,
// between blanks, that the full path was made of, each component at the same place; else the
// components themselves.
void typedComponents(const char* components, char* out, size_t size) {
  for (char** w = typedWords; w != nullptr && *w != nullptr; ++w) {
    for (const char* at = *w; *at != 0;) {
      const char* end = at;
      while (*end != 0 && !isBlank(uint8_t(*end))) ++end;
      if (end > at && laidOut(at, size_t(end - at), out, size) && sameAsLaidOut(out, components))
        return;
      at = *end == 0 ? end : end + 1;
    }
  }
  size_t n = strlen(components);
  if (n >= size) n = size - 1;
  memcpy(out, components, n);
  out[n] = 0;
}

bool sameIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (upperCase(uint8_t(a[i])) != upperCase(uint8_t(b[i]))) return false;
  }
  return true;
}

bool exists(const char* path) {
  struct stat st;
  return fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

enum class Found : uint8_t { entry, none, twins };

// Appends the folder's entry for the component (its full-path form `component`, spelled
// `typed` on the command line): the entry spelled as typed, else the one entry that differs
// from it only in case, else the full path's form (a name that does not exist yet, or a
// folder that cannot be listed). Two or more entries that differ only in case are twins:
// which one was meant cannot be told, so none is taken.
Found appendComponent(LinuxPath& p, const char* component, const char* typed, size_t n) {
  size_t folderEnd = p.length;
  if (folderEnd > 0 && !appendTo(p, "/", 1)) return Found::none;
  size_t nameAt = p.length;
  if (!appendTo(p, typed, n)) return Found::none;
  if (exists(p.text)) return Found::entry;

  p.text[folderEnd] = 0;
  DIR* folder = opendir(folderEnd == 0 ? "." : p.text);
  if (folderEnd > 0) p.text[folderEnd] = '/';
  memcpy(p.text + nameAt, component, n);
  if (folder == nullptr) return Found::none;
  int matches = 0;
  for (dirent* e = readdir(folder); e != nullptr; e = readdir(folder)) {
    if (strlen(e->d_name) == n && sameIgnoringCase(e->d_name, component, n)) {
      if (++matches == 1) memcpy(p.text + nameAt, e->d_name, n);
    }
  }
  closedir(folder);
  if (matches > 1) return Found::twins;
  return matches == 1 ? Found::entry : Found::none;
}

bool isFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The components of "C:\SAVES\NAME.GAM" after the drive, or null for another drive.
const char* componentsOf(const char* dosPath) {
  bool driveC = dosPath[0] == DRIVE_C_LETTER || dosPath[0] == DRIVE_C_LETTER + ('a' - 'A');
  return driveC && dosPath[1] == ':' && isSeparator(uint8_t(dosPath[2])) ? dosPath + 3 : nullptr;
}

// Calls `step(component, typed, n, last)` for each component of "C:\SAVES\NAME.GAM" in
// turn, with the same component as typed, until one gives false; false for another drive or
// an empty component, else what the last step gave. Notes where the last component begins.
template <typename Step>
bool walkComponents(const char* dosPath, LinuxPath& p, Step step) {
  const char* at = componentsOf(dosPath);
  if (at == nullptr) return false;
  const char* first = at;
  char typed[sizeof(p.text)];
  typedComponents(first, typed, sizeof(typed));
  for (;;) {
    const char* end = at;
    while (*end != 0 && !isSeparator(uint8_t(*end))) ++end;
    size_t n = static_cast<size_t>(end - at);
    if (n == 0) return false;
    bool last = *end == 0;
    if (last) p.folderLength = p.length;
    if (!step(at, typed + (at - first), n, last)) return false;
    if (last) return true;
    at = end + 1;
  }
}

// The path relative to the working directory, each component spelled as typed, unchecked:
// where every one is an entry, the open needs no other call.
bool typedPathOf(const char* dosPath, LinuxPath& p) {
  return walkComponents(dosPath, p, [&p](const char*, const char* typed, size_t n, bool) {
    return (p.length == 0 || appendTo(p, "/", 1)) && appendTo(p, typed, n);
  });
}

// "C:\SAVES\NAME.GAM" as a path relative to the working directory, each component found
// in its folder. Fails with path not found for another drive, an empty component, a folder
// on the way that is missing or has twins, and with access denied for a file that has twins.
bool linuxPathOf(const char* dosPath, LinuxPath& p, DosAnswer& failure) {
  failure = refused(dos_error::PATH_NOT_FOUND);
  return walkComponents(dosPath, p,
                        [&](const char* component, const char* typed, size_t n, bool last) {
                          Found found = appendComponent(p, component, typed, n);
                          if (found == Found::twins && last)
                            failure = refused(dos_error::ACCESS_DENIED);
                          if (found == Found::twins) return false;
                          return last ? p.length > 0 : isFolder(p.text);
                        });
}

DosAnswer answerForMissing(LinuxPath& p) {
  char keep = p.text[p.folderLength];
  p.text[p.folderLength] = 0;
  bool folderExists = p.folderLength == 0 || isFolder(p.text);
  p.text[p.folderLength] = keep;
  return refused(folderExists ? dos_error::FILE_NOT_FOUND : dos_error::PATH_NOT_FOUND);
}

// Where each open regular file is read and written next: its transfers say the position
// (pread, pwrite), so a move needs no call of its own. Other handles (a device, a standard
// handle, a descriptor past the table) move and transfer at the kernel's position.
struct Position {
  bool kept = false;
  off_t at = 0;
};
Position positions[64];

Position* positionOf(uint16_t handle) {
  return handle < sizeof(positions) / sizeof(positions[0]) && positions[handle].kept
             ? &positions[handle]
             : nullptr;
}

// A folder, FIFO or socket is no file: DOS answers access denied for a directory.
DosAnswer handleFor(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    DosAnswer a = answerForErrno(errno, Call::open);
    close(fd);
    return a;
  }
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    close(fd);
    return refused(dos_error::ACCESS_DENIED);
  }
  if (S_ISREG(st.st_mode) && size_t(fd) < sizeof(positions) / sizeof(positions[0])) {
    positions[fd] = {true, 0};
  } else {
    // Opened without blocking so that a FIFO cannot hang the open; a device's transfers
    // block again (a regular file's never wait). The open set no other flag that F_SETFL
    // changes.
    fcntl(fd, F_SETFL, 0);
  }
  return succeeded(static_cast<uint16_t>(fd));
}

// No O_CLOEXEC: the program starts no other program, and musl follows the flag with a
// call of its own.
int openFlags(uint8_t accessMode) {
  int access = accessMode == access_mode::READ_WRITE   ? O_RDWR
               : accessMode == access_mode::WRITE_ONLY ? O_WRONLY
                                                       : O_RDONLY;
  return access | O_NOCTTY | O_NONBLOCK;
}

// The descriptor, or -errno.
int openRetrying(const char* path, int flags) {
  int fd;
  do { fd = keptAboveStandardHandles(open(path, flags, 0666)); } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

bool isNoFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode);
}

DosAnswer answerForOpen(LinuxPath& p, int fdOrError, Call call) {
  if (fdOrError >= 0) return handleFor(fdOrError);
  // A FIFO without a reader answers ENXIO, a socket always does: neither is a device fault.
  if (fdOrError == -ENXIO && isNoFile(p.text)) return refused(dos_error::ACCESS_DENIED);
  return fdOrError == -ENOENT ? answerForMissing(p) : answerForErrno(-fdOrError, call);
}

// The output gathered before a file operation is written first. A device fault on it ends
// the run before the operation, as the services would have ended it had they seen it.
bool outputWritten(OsMachine& m, DosAnswer& failure) {
  flushStandardOutput();
  CriticalError fault = m.takeCriticalError();
  if (!fault.happened) return true;
  failure = refused(dos_error::FAIL_ON_CRITICAL_ERROR,
                    os_answer::FIRST_CRITICAL_EXTENDED_ERROR + fault.code);
  failure.critical = fault;
  return false;
}

}  // namespace

void keepTypedWords(char** words) { typedWords = words; }

DosAnswer LinuxMachine::driveFreeSpace(uint8_t drive) {
  return drive == DRIVE_C ? DosAnswer{} : refused(dos_error::INVALID_DRIVE);
}

DosAnswer LinuxMachine::currentDirectory(uint8_t drive, DirectoryText& directory) {
  directory[0] = 0;
  return drive == DRIVE_C ? DosAnswer{} : refused(dos_error::INVALID_DRIVE);
}

DosAnswer LinuxMachine::openFile(const char* path, uint8_t accessMode) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  LinuxPath typed;
  if (!typedPathOf(path, typed)) return refused(dos_error::PATH_NOT_FOUND);
  int fd = openRetrying(typed.text, openFlags(accessMode));
  if (fd != -ENOENT && fd != -ENOTDIR) return answerForOpen(typed, fd, Call::open);
  LinuxPath p;
  if (!linuxPathOf(path, p, failure)) return failure;
  // The same path again would give the same answer.
  if (strcmp(p.text, typed.text) != 0) fd = openRetrying(p.text, openFlags(accessMode));
  return answerForOpen(p, fd, Call::open);
}

// Exclusive: a file that appeared since the open found none is opened, never truncated.
DosAnswer LinuxMachine::createFile(const char* path) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  LinuxPath p;
  if (!linuxPathOf(path, p, failure)) return failure;
  int readWrite = openFlags(access_mode::READ_WRITE);
  int fd = openRetrying(p.text, readWrite | O_CREAT | O_EXCL);
  if (fd == -EEXIST) fd = openRetrying(p.text, readWrite);
  return answerForOpen(p, fd, Call::create);
}

// The written bytes are made durable before the handle goes; a failure of either step is
// the close's failure, and the descriptor is released in any case.
DosAnswer LinuxMachine::closeHandle(uint16_t handle) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  int fd = handle;
  if (Position* kept = positionOf(handle)) *kept = {};
  int syncError = fsync(fd) == 0 ? 0 : errno;
  if (syncError == EINVAL) syncError = 0;  // a device that keeps nothing to sync
  int closeError = close(fd) == 0 || errno == EINTR ? 0 : errno;
  if (syncError == EBADF || closeError == EBADF) return refused(dos_error::INVALID_HANDLE);
  if (syncError != 0) return answerForErrno(syncError, Call::close);
  if (closeError != 0) return answerForErrno(closeError, Call::close);
  return {};
}

DosAnswer LinuxMachine::movePointer(uint16_t handle, uint32_t offset) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  if (Position* kept = positionOf(handle)) {
    kept->at = static_cast<off_t>(offset);
    return {};
  }
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0)
    return answerForErrno(errno, Call::move);
  return {};
}

namespace {
// The bytes that a write is to replace, kept until the write is done.
struct Replaced {
  bool known = false;
  off_t at = 0;
  off_t fileSize = 0;  // known only where the read came short; else at least at + count
  uint16_t count = 0;  // of the bytes at `at` that the file holds
  uint8_t bytes[0xFFFF];
};
Replaced replaced;

// The last whole read of a regular file, when short: a write over the same bytes puts
// those back, with no read of its own.
struct LastRead {
  int fd = -1;
  off_t at = 0;
  uint16_t count = 0;
  uint8_t bytes[8];
};
LastRead lastRead;

ssize_t transfer(int fd, bool writing, void* bytes, size_t length, const Position* kept) {
  ssize_t n;
  do {
    if (kept != nullptr) {
      n = writing ? pwrite(fd, bytes, length, kept->at) : pread(fd, bytes, length, kept->at);
    } else {
      n = writing ? write(fd, bytes, length) : read(fd, bytes, length);
    }
  } while (n < 0 && errno == EINTR);
  return n;
}

void noteReplaced(int fd, uint16_t length, const Position* kept) {
  if (kept != nullptr && lastRead.fd == fd && lastRead.at == kept->at && lastRead.count == length) {
    memcpy(replaced.bytes, lastRead.bytes, length);
    replaced.known = true;
    replaced.at = kept->at;
    replaced.fileSize = kept->at + length;
    replaced.count = length;
    return;
  }
  replaced.known = false;
  off_t at = kept != nullptr ? kept->at : lseek(fd, 0, SEEK_CUR);
  if (at < 0) return;
  ssize_t n;
  do { n = pread(fd, replaced.bytes, length, at); } while (n < 0 && errno == EINTR);
  if (n < 0) return;  // a pipe or a terminal: nothing to put back
  // A full read leaves nothing that the write could add to the file; a short one ended at
  // the file's end, which may lie before `at`.
  bool shortRead = n < length;
  struct stat st;
  if (shortRead && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) return;
  replaced.known = true;
  replaced.at = at;
  replaced.fileSize = shortRead ? st.st_size : at + n;
  replaced.count = static_cast<uint16_t>(n);
}

// After a write that stored only `stored` bytes: those bytes as they were, and the file's
// old length; true when the file is as it was.
bool putBack(int fd, uint16_t stored) {
  if (!replaced.known) return false;
  uint16_t count = stored < replaced.count ? stored : replaced.count;
  ssize_t n;
  do { n = pwrite(fd, replaced.bytes, count, replaced.at); } while (n < 0 && errno == EINTR);
  if (n != count) return false;
  return stored <= replaced.count || ftruncate(fd, replaced.fileSize) == 0;
}
}  // namespace

// Reads until the bytes are there or the file ends, so a short count means the end.
DosAnswer LinuxMachine::readHandle(uint16_t handle, void* bytes, uint16_t length) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  Position* kept = positionOf(handle);
  off_t start = kept != nullptr ? kept->at : 0;
  uint16_t got = 0;
  while (got < length) {
    ssize_t n = transfer(handle, false, static_cast<uint8_t*>(bytes) + got, length - got, kept);
    if (n < 0) return answerForErrno(errno, Call::transfer);
    if (n == 0) break;
    got = static_cast<uint16_t>(got + n);
    if (kept != nullptr) kept->at += n;
  }
  lastRead = {};
  if (kept != nullptr && got == length && length <= sizeof(lastRead.bytes)) {
    lastRead = {handle, start, length, {}};
    memcpy(lastRead.bytes, bytes, length);
  }
  return succeeded(got);
}

// One write, as on DOS: fewer bytes than given means the disk is full, and nothing is
// retried, so a partial write is reported rather than completed out of place. The part that
// went through is put back first (a file size limit can fall between the two bytes of a
// word): the file then holds its old bytes, and the write counts as none.
DosAnswer LinuxMachine::writeHandle(uint16_t handle, const void* bytes, uint16_t length) {
  DosAnswer failure;
  if (!outputWritten(*this, failure)) return failure;
  Position* kept = positionOf(handle);
  noteReplaced(handle, length, kept);
  lastRead = {};
  ssize_t n = transfer(handle, true, const_cast<void*>(bytes), length, kept);
  if (n > 0 && n < length && putBack(handle, static_cast<uint16_t>(n))) n = 0;
  if (n > 0 && kept != nullptr) kept->at += n;
  if (n >= 0) return succeeded(static_cast<uint16_t>(n));
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return succeeded(0);
  return answerForErrno(errno, Call::transfer);
}

// DOS writes its disk buffers out; the host writes every file system's.
void LinuxMachine::resetDiskBuffers() {
  flushStandardOutput();
  sync();
}

}  // namespace platform
