// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// DOS file handle services on the Linux file system. Standard output's gathered lines are
// written before each, so that they come in order against the file's changes.
//
// Drive C: is the working directory, and its current directory is the root; every other
// drive letter is an invalid drive. A path's components are matched against the folder
// without regard to case (an exact match first, else the first match in byte order), and a
// new file is created under the name the path holds. Paths are made absolute before they
// are opened. The handle is the file descriptor.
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
#include "platform/host/host_machine.h"

namespace platform {

namespace {


using os_answer::deviceFailure;
using os_answer::refused;
using os_answer::succeeded;

enum class Call : uint8_t { open, create, move, transfer, close };

// The table at the top of this file. ENOENT is decided by the caller, which knows the path.
DosAnswer answerForErrno(int e, Call call) {
  switch (e) {
    case ENOTDIR: case ENAMETOOLONG: case ELOOP:
      return refused(dos_error::PATH_NOT_FOUND);
    case EMFILE: case ENFILE:
      return refused(dos_error::TOO_MANY_OPEN_FILES);
    case EACCES: case EPERM: case EISDIR: case ETXTBSY:
      return refused(dos_error::ACCESS_DENIED);
    case EBADF:
      return refused(call == Call::transfer ? dos_error::ACCESS_DENIED : dos_error::INVALID_HANDLE);
    case ENOSPC: case EDQUOT:
      if (call == Call::create) return refused(dos_error::ACCESS_DENIED, dos_error::CANNOT_MAKE_DIRECTORY_ENTRY);
      return deviceFailure(critical_error::GENERAL_FAILURE);
    case EROFS:
      return deviceFailure(critical_error::WRITE_PROTECTED);
    case ENXIO: case ENODEV: case ENOMEDIUM:
      return deviceFailure(critical_error::NOT_READY);
    case EMEDIUMTYPE:
      return deviceFailure(critical_error::UNKNOWN_MEDIA);
    case EIO:
      return deviceFailure(critical_error::GENERAL_FAILURE);
    case EINVAL:
      if (call == Call::move) return refused(dos_error::INVALID_FUNCTION);
      return refused(dos_error::GENERAL_FAILURE);
    default:
      return refused(dos_error::GENERAL_FAILURE);
  }
}

bool sameIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (upperCase(uint8_t(a[i])) != upperCase(uint8_t(b[i]))) return false;
  }
  return true;
}

struct HostPath {
  char text[PATH_MAX];
  size_t length = 0;
  size_t folderLength = 0;  // the folder that holds the last component
};

bool appendTo(HostPath& p, const char* chars, size_t n) {
  if (p.length + n + 1 > sizeof(p.text)) return false;
  memcpy(p.text + p.length, chars, n);
  p.length += n;
  p.text[p.length] = 0;
  return true;
}

// Appends "/" and the folder's entry for the component: the exact name when it exists,
// else the first entry in byte order that matches without regard to case, else the
// component itself (a name that does not exist yet).
bool appendComponent(HostPath& p, const char* component, size_t n) {
  size_t folderEnd = p.length;
  if (!appendTo(p, "/", 1) || !appendTo(p, component, n)) return false;
  struct stat st;
  if (fstatat(AT_FDCWD, p.text, &st, AT_SYMLINK_NOFOLLOW) == 0) return true;

  p.text[folderEnd] = 0;
  DIR* folder = opendir(folderEnd == 0 ? "/" : p.text);
  p.text[folderEnd] = '/';
  if (folder == nullptr) return true;
  char best[NAME_MAX + 1] = {};
  for (dirent* e = readdir(folder); e != nullptr; e = readdir(folder)) {
    if (strlen(e->d_name) == n && sameIgnoringCase(e->d_name, component, n) &&
        (best[0] == 0 || strcmp(e->d_name, best) < 0)) {
      memcpy(best, e->d_name, n + 1);
    }
  }
  closedir(folder);
  if (best[0] != 0) memcpy(p.text + folderEnd + 1, best, n);
  return true;
}

bool isFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// "C:\SAVES\NAME.GAM" as an absolute path below the working directory. Fails with path
// not found for another drive, an empty component or a folder on the way that is missing.
bool hostPathOf(const char* dosPath, HostPath& p, DosAnswer& failure) {
  failure = refused(dos_error::PATH_NOT_FOUND);
  if (!(dosPath[0] == DRIVE_C_LETTER || dosPath[0] == DRIVE_C_LETTER + ('a' - 'A')) || dosPath[1] != ':' || !isSeparator(dosPath[2])) {
    return false;
  }
  if (getcwd(p.text, sizeof(p.text)) == nullptr) return false;
  p.length = strlen(p.text);
  if (p.length == 1) p.length = 0;  // the working directory is "/"
  const char* at = dosPath + 3;
  for (;;) {
    const char* end = at;
    while (*end != 0 && !isSeparator(*end)) ++end;
    size_t n = static_cast<size_t>(end - at);
    if (n == 0) return false;
    if (*end == 0) p.folderLength = p.length;
    if (!appendComponent(p, at, n)) return false;
    if (*end == 0) return true;
    if (!isFolder(p.text)) return false;
    at = end + 1;
  }
}

DosAnswer answerForMissing(HostPath& p) {
  char keep = p.text[p.folderLength];
  p.text[p.folderLength] = 0;
  bool folderExists = p.folderLength == 0 || isFolder(p.text);
  p.text[p.folderLength] = keep;
  return refused(folderExists ? dos_error::FILE_NOT_FOUND : dos_error::PATH_NOT_FOUND);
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
  // Opened without blocking so that a FIFO cannot hang the open; transfers block again.
  // The open set no other flag that F_SETFL changes.
  fcntl(fd, F_SETFL, 0);
  return succeeded(static_cast<uint16_t>(fd));
}

int openFlags(uint8_t accessMode) {
  int access = accessMode == access_mode::READ_WRITE ? O_RDWR
               : accessMode == access_mode::WRITE_ONLY ? O_WRONLY
                                                      : O_RDONLY;
  return access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
}

// The descriptor, or -errno.
int openRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

bool isNoFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode);
}

DosAnswer answerForOpen(HostPath& p, int fdOrError, Call call) {
  if (fdOrError >= 0) return handleFor(fdOrError);
  // A FIFO without a reader answers ENXIO, a socket always does: neither is a device fault.
  if (fdOrError == -ENXIO && isNoFile(p.text)) return refused(dos_error::ACCESS_DENIED);
  return fdOrError == -ENOENT ? answerForMissing(p) : answerForErrno(-fdOrError, call);
}

}  // namespace

DosAnswer HostMachine::driveFreeSpace(uint8_t drive) {
  return drive == DRIVE_C ? DosAnswer{} : refused(dos_error::INVALID_DRIVE);
}

DosAnswer HostMachine::currentDirectory(uint8_t drive, DirectoryText& directory) {
  directory[0] = 0;
  return drive == DRIVE_C ? DosAnswer{} : refused(dos_error::INVALID_DRIVE);
}

DosAnswer HostMachine::openFile(const char* path, uint8_t accessMode) {
  flushStandardOutput();
  HostPath p;
  DosAnswer failure;
  if (!hostPathOf(path, p, failure)) return failure;
  return answerForOpen(p, openRetrying(p.text, openFlags(accessMode)), Call::open);
}

// Exclusive: a file that appeared since the open found none is opened, never truncated.
DosAnswer HostMachine::createFile(const char* path) {
  flushStandardOutput();
  HostPath p;
  DosAnswer failure;
  if (!hostPathOf(path, p, failure)) return failure;
  int readWrite = openFlags(access_mode::READ_WRITE);
  int fd = openRetrying(p.text, readWrite | O_CREAT | O_EXCL);
  if (fd == -EEXIST) fd = openRetrying(p.text, readWrite);
  return answerForOpen(p, fd, Call::create);
}

// The written bytes are made durable before the handle goes; a failure of either step is
// the close's failure, and the descriptor is released in any case.
DosAnswer HostMachine::closeHandle(uint16_t handle) {
  flushStandardOutput();
  int fd = handle;
  int syncError = fsync(fd) == 0 ? 0 : errno;
  if (syncError == EINVAL) syncError = 0;  // a device that keeps nothing to sync
  int closeError = close(fd) == 0 || errno == EINTR ? 0 : errno;
  if (syncError == EBADF || closeError == EBADF) return refused(dos_error::INVALID_HANDLE);
  if (syncError != 0) return answerForErrno(syncError, Call::close);
  if (closeError != 0) return answerForErrno(closeError, Call::close);
  return {};
}

DosAnswer HostMachine::movePointer(uint16_t handle, uint32_t offset) {
  flushStandardOutput();
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return answerForErrno(errno, Call::move);
  return {};
}

// Reads until the bytes are there or the file ends, so a short count means the end.
DosAnswer HostMachine::readHandle(uint16_t handle, void* bytes, uint16_t length) {
  flushStandardOutput();
  uint16_t got = 0;
  while (got < length) {
    ssize_t n = read(handle, static_cast<uint8_t*>(bytes) + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return answerForErrno(errno, Call::transfer);
    if (n == 0) break;
    got = static_cast<uint16_t>(got + n);
  }
  return succeeded(got);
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

void noteReplaced(int fd, uint16_t length) {
  replaced.known = false;
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return;
  ssize_t n;
  do {
    n = pread(fd, replaced.bytes, length, at);
  } while (n < 0 && errno == EINTR);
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
  do {
    n = pwrite(fd, replaced.bytes, count, replaced.at);
  } while (n < 0 && errno == EINTR);
  if (n != count) return false;
  return stored <= replaced.count || ftruncate(fd, replaced.fileSize) == 0;
}
}  // namespace

// One write, as on DOS: fewer bytes than given means the disk is full, and nothing is
// retried, so a partial write is reported rather than completed out of place. The part that
// went through is put back first (a file size limit can fall between the two bytes of a
// word): the file then holds its old bytes, and the write counts as none.
DosAnswer HostMachine::writeHandle(uint16_t handle, const void* bytes, uint16_t length) {
  flushStandardOutput();
  noteReplaced(handle, length);
  ssize_t n;
  do {
    n = write(handle, bytes, length);
  } while (n < 0 && errno == EINTR);
  if (n > 0 && n < length && putBack(handle, static_cast<uint16_t>(n))) n = 0;
  if (n >= 0) return succeeded(static_cast<uint16_t>(n));
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return succeeded(0);
  return answerForErrno(errno, Call::transfer);
}

// DOS writes its disk buffers out; the host writes every file system's.
void HostMachine::resetDiskBuffers() {
  flushStandardOutput();
  sync();
}

}  // namespace platform
