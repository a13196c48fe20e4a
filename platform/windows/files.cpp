// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// DOS file handle services on Win32.
//
// The drives and their current directories are Windows's own; a current directory is given
// in its short (8.3) form, as Windows shows it to DOS programs, and one longer than DOS
// allows (DIRECTORY_MAX bytes) even so counts as one the system cannot give. Paths are in
// the program's code page (the console's OEM code page) and are converted to UTF-16 for the
// system.
//
// Win32's error codes are DOS's extended errors: file not found, path not found, too many
// open files, access denied, invalid handle, lock violation and file exists come back as they
// are, and a sharing violation on an open as access denied with the extended error sharing
// violation. Those of a device failure (Win32's codes from ERROR_WRITE_PROTECT to
// ERROR_GEN_FAILURE, and the newer ones for a missing medium, an I/O error, ...) are critical
// errors on a disk drive, and the call fails with DOS error 83 (fail on INT 24h), as DOS does
// after its critical-error handler answered "fail". A full disk makes a write short (a part
// written is put back), and a create fail with access denied and the extended error
// CANNOT_MAKE_DIRECTORY_ENTRY.
//
// A handle of this machine is 5 or more: an index into the file table, which holds the
// Win32 handle and whether anything was written, so that only a written file is flushed
// when it is closed.
#include "platform/windows/win32.h"

namespace platform {

namespace {

constexpr uint16_t FIRST_FILE_HANDLE = 5;
constexpr uint16_t FILE_TABLE_SIZE = 250;
constexpr DWORD NO_SUCH_DEVICE = 433;  // ERROR_NO_SUCH_DEVICE, which mingw-w64's headers lack

static_assert(conversion_flag::USE_GLYPHS == MB_USEGLYPHCHARS &&
              conversion_flag::REFUSE_INVALID_TO_WIDE == MB_ERR_INVALID_CHARS &&
              conversion_flag::REFUSE_INVALID_TO_BYTES == WC_ERR_INVALID_CHARS &&
              conversion_flag::NO_BEST_FIT == WC_NO_BEST_FIT_CHARS && CODE_PAGE_UTF8 == CP_UTF8);

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool written = false;
};
OpenFile fileTable[FILE_TABLE_SIZE];

using os_answer::deviceFailure;
using os_answer::refused;
using os_answer::succeeded;

// A file that may not grow any further is full as a full disk is.
bool isFullDisk(DWORD e) {
  return e == ERROR_HANDLE_DISK_FULL || e == ERROR_DISK_FULL || e == ERROR_FILE_TOO_LARGE;
}

enum class Call : uint8_t { open, create, other };

DosAnswer answerFor(DWORD e, Call call) {
  uint8_t code;
  if (criticalCodeFor(e, code)) return deviceFailure(code);
  switch (e) {
    // DOS refuses the open of a file that another program holds in a mode that forbids it
    // as access denied, and tells the sharing violation in the extended error.
    case ERROR_SHARING_VIOLATION:
      if (call == Call::other) return refused(uint16_t(e));
      return refused(dos_error::ACCESS_DENIED, dos_error::SHARING_VIOLATION);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_INVALID_DRIVE: return refused(uint16_t(e));
    // Names that the system cannot hold: no such path.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return refused(dos_error::PATH_NOT_FOUND);
    case ERROR_CANNOT_MAKE:
      return refused(dos_error::ACCESS_DENIED, dos_error::CANNOT_MAKE_DIRECTORY_ENTRY);
    default:
      if (isFullDisk(e)) {
        if (call == Call::create)
          return refused(dos_error::ACCESS_DENIED, dos_error::CANNOT_MAKE_DIRECTORY_ENTRY);
        return deviceFailure(critical_error::GENERAL_FAILURE);
      }
      return refused(dos_error::GENERAL_FAILURE);
  }
}

OpenFile* entryFor(uint16_t handle) {
  if (handle < FIRST_FILE_HANDLE || handle >= FIRST_FILE_HANDLE + FILE_TABLE_SIZE) return nullptr;
  OpenFile* f = &fileTable[handle - FIRST_FILE_HANDLE];
  return f->handle == INVALID_HANDLE_VALUE ? nullptr : f;
}

DosAnswer handleFor(HANDLE h) {
  for (uint16_t i = 0; i < FILE_TABLE_SIZE; ++i) {
    if (fileTable[i].handle == INVALID_HANDLE_VALUE) {
      fileTable[i] = {h, false};
      return succeeded(uint16_t(FIRST_FILE_HANDLE + i));
    }
  }
  CloseHandle(h);
  return refused(dos_error::TOO_MANY_OPEN_FILES);
}

// A DOS path in the program's code page as UTF-16; false when it does not convert.
bool widePath(const char* path, wchar_t (&wide)[MAX_PATH]) {
  UINT page = byteCodePage();
  return MultiByteToWideChar(page, conversionFlags(page, Conversion::exactToWide), path, -1, wide,
                             MAX_PATH) != 0;
}

// Other programs may read the save file while it is open here, not write it.
HANDLE openWith(const wchar_t* path, uint8_t accessMode, DWORD disposition) {
  DWORD access = accessMode == access_mode::READ_WRITE   ? GENERIC_READ | GENERIC_WRITE
                 : accessMode == access_mode::WRITE_ONLY ? GENERIC_WRITE
                                                         : GENERIC_READ;
  return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Exact equality (lstrcmpW compares by the user's locale).
bool sameText(const wchar_t* a, const wchar_t* b) {
  for (; *a == *b; ++a, ++b) {
    if (*a == 0) return true;
  }
  return false;
}

// The folder that a path opens, as its volume and index; false when it cannot be opened.
bool folderIdentity(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known;
}

// Wine makes a short name from the first characters of the long one and a hash of it, without
// looking whether a sibling has the same, and opens the first sibling it meets by that name
// (while GetLongPathNameW still gives the long name back): a short form that opens another
// folder would have the save opened, or made, there. Where the short form does not open the
// folder `full` opens, the long form is used, as on a volume that keeps no short names.
bool namesSameFolder(wchar_t (&shortForm)[MAX_PATH], const wchar_t* full) {
  DWORD s = GetShortPathNameW(full, shortForm, MAX_PATH);
  if (s == 0 || s >= MAX_PATH) return false;
  if (sameText(shortForm, full)) return true;
  BY_HANDLE_FILE_INFORMATION viaShort;
  BY_HANDLE_FILE_INFORMATION viaFull;
  return folderIdentity(shortForm, viaShort) && folderIdentity(full, viaFull) &&
         viaShort.dwVolumeSerialNumber == viaFull.dwVolumeSerialNumber &&
         viaShort.nFileIndexHigh == viaFull.nFileIndexHigh &&
         viaShort.nFileIndexLow == viaFull.nFileIndexLow;
}

bool driveRoot(uint8_t drive, wchar_t (&root)[4]) {
  if (drive < 1 || drive > 26) return false;
  root[0] = wchar_t(drive + DRIVE_LETTER_OFFSET);
  root[1] = L':';
  root[2] = L'\\';
  root[3] = 0;
  return true;
}

}  // namespace

HANDLE win32Handle(uint16_t handle) {
  switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default: {
      OpenFile* f = entryFor(handle);
      return f == nullptr ? INVALID_HANDLE_VALUE : f->handle;
    }
  }
}

// Win32's device errors (codes 19 to 31) are DOS's critical-error codes plus 19; the newer ones
// take the place nearest to them.
bool criticalCodeFor(DWORD e, uint8_t& code) {
  if (e >= ERROR_WRITE_PROTECT && e <= ERROR_GEN_FAILURE) {
    code = uint8_t(e - ERROR_WRITE_PROTECT);
    return true;
  }
  switch (e) {
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case NO_SUCH_DEVICE: code = critical_error::NOT_READY; return true;
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_MEDIA_CHANGED: code = critical_error::UNKNOWN_MEDIA; return true;
    case ERROR_IO_DEVICE:
    case ERROR_DISK_OPERATION_FAILED: code = critical_error::GENERAL_FAILURE; return true;
    default: return false;
  }
}

// Under the UTF-8 code page (chcp 65001) the bytes of a character count as one character.
NameForm WindowsMachine::nameForm() {
  return byteCodePage() == CP_UTF8 ? NameForm::keptWholeUtf8 : NameForm::keptWhole;
}

// The lead bytes that the system names for the code page, as ranges (a single-byte code page,
// and UTF-8, have none). GB18030's are those of its two-byte characters, which the system
// does not name; one of its four-byte characters (a digit after the lead byte) is refused.
const uint8_t* WindowsMachine::leadByteRanges() {
  static uint8_t ranges[258];
  static bool known = false;
  if (!known) {
    known = true;
    UINT page = byteCodePage();
    size_t at = 0;
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
      bool lead = page == CODE_PAGE_GB18030 ? byte >= 0x81 && byte <= 0xFE
                                            : IsDBCSLeadByteEx(page, BYTE(byte));
      if (!lead) continue;
      if (at > 0 && ranges[at - 1] == byte - 1) {
        ranges[at - 1] = uint8_t(byte);
      } else {
        ranges[at++] = uint8_t(byte);
        ranges[at++] = uint8_t(byte);
      }
    }
    ranges[at] = ranges[at + 1] = 0;
  }
  return ranges;
}

uint8_t WindowsMachine::currentDrive() {
  wchar_t folder[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  if (n >= 2 && folder[1] == L':') {
    wchar_t letter = folder[0] >= L'a' && folder[0] <= L'z' ? wchar_t(folder[0] - 32) : folder[0];
    if (letter >= L'A' && letter <= L'Z') return uint8_t(letter - DRIVE_LETTER_OFFSET);
  }
  return 0;  // a network path: no drive letter, and so an invalid drive
}

DosAnswer WindowsMachine::driveFreeSpace(uint8_t drive) {
  wchar_t root[4];
  if (!driveRoot(drive, root)) return refused(dos_error::INVALID_DRIVE);
  UINT type = GetDriveTypeW(root);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return refused(dos_error::INVALID_DRIVE);
  return {};
}

// The drive's current directory, as Windows keeps it for each drive, in its short form.
DosAnswer WindowsMachine::currentDirectory(uint8_t drive, DirectoryText& directory) {
  directory[0] = 0;
  wchar_t root[4];
  if (!driveRoot(drive, root)) return refused(dos_error::INVALID_DRIVE);
  wchar_t onDrive[3] = {root[0], L':', 0};
  wchar_t full[MAX_PATH];
  wchar_t shortForm[MAX_PATH];
  DWORD n = GetFullPathNameW(onDrive, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return refused(dos_error::INVALID_DRIVE);
  const wchar_t* path = namesSameFolder(shortForm, full) ? shortForm : full;
  if (path[0] == 0 || path[1] != L':' || path[2] != L'\\') return refused(dos_error::INVALID_DRIVE);
  const wchar_t* rest = path + 3;
  int length = lstrlenW(rest);
  if (length > 0 && rest[length - 1] == L'\\') --length;
  // Longer than DOS allows, or with a character the code page cannot hold (Windows names
  // never hold NOT_IN_CODE_PAGE): a directory that the system cannot give.
  size_t count = exactBytes(rest, size_t(length), directory, DIRECTORY_MAX);
  if (count > DIRECTORY_MAX) return refused(dos_error::INVALID_DRIVE);
  for (size_t i = 0; i < count; ++i) {
    if (directory[i] == NOT_IN_CODE_PAGE) {
      directory[0] = 0;
      return refused(dos_error::INVALID_DRIVE);
    }
  }
  directory[count] = 0;
  return {};
}

DosAnswer WindowsMachine::openFile(const char* path, uint8_t accessMode) {
  wchar_t wide[MAX_PATH];
  if (!widePath(path, wide)) return refused(dos_error::PATH_NOT_FOUND);
  HANDLE h = openWith(wide, accessMode, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return answerFor(GetLastError(), Call::open);
  return handleFor(h);
}

// Exclusive: a file that appeared since the open found none is opened, never truncated.
DosAnswer WindowsMachine::createFile(const char* path) {
  wchar_t wide[MAX_PATH];
  if (!widePath(path, wide)) return refused(dos_error::PATH_NOT_FOUND);
  HANDLE h = openWith(wide, access_mode::READ_WRITE, CREATE_NEW);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    h = openWith(wide, access_mode::READ_WRITE, OPEN_EXISTING);
  }
  if (h == INVALID_HANDLE_VALUE) return answerFor(GetLastError(), Call::create);
  return handleFor(h);
}

// The written bytes reach the disk before the handle goes; a failure of either step is the
// close's failure, and the handle is released in any case.
DosAnswer WindowsMachine::closeHandle(uint16_t handle) {
  OpenFile* f = entryFor(handle);
  if (f == nullptr) return refused(dos_error::INVALID_HANDLE);
  DWORD flushError = f->written && !FlushFileBuffers(f->handle) ? GetLastError() : 0;
  DWORD closeError = CloseHandle(f->handle) ? 0 : GetLastError();
  *f = {};
  if (flushError != 0) return answerFor(flushError, Call::other);
  if (closeError != 0) return answerFor(closeError, Call::other);
  return {};
}

DosAnswer WindowsMachine::movePointer(uint16_t handle, uint32_t offset) {
  OpenFile* f = entryFor(handle);
  if (f == nullptr) return refused(dos_error::INVALID_HANDLE);
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(f->handle, to, nullptr, FILE_BEGIN))
    return answerFor(GetLastError(), Call::other);
  return {};
}

// Reads until the bytes are there or the file ends, so a short count means the end.
DosAnswer WindowsMachine::readHandle(uint16_t handle, void* bytes, uint16_t length) {
  OpenFile* f = entryFor(handle);
  if (f == nullptr) return refused(dos_error::INVALID_HANDLE);
  uint16_t got = 0;
  while (got < length) {
    DWORD n = 0;
    if (!ReadFile(f->handle, static_cast<uint8_t*>(bytes) + got, DWORD(length - got), &n,
                  nullptr)) {
      DWORD e = GetLastError();
      if (e == ERROR_HANDLE_EOF || e == ERROR_BROKEN_PIPE) break;
      return answerFor(e, Call::other);
    }
    if (n == 0) break;
    got = uint16_t(got + n);
  }
  return succeeded(got);
}

namespace {
// The bytes that a write is to replace, kept until the write is done.
struct Replaced {
  bool known = false;
  LARGE_INTEGER at{};
  LARGE_INTEGER fileSize{};
  DWORD count = 0;  // of the bytes at `at` that the file holds
  uint8_t bytes[0xFFFF];
};
Replaced replaced;

// Reads them where the write goes, and sets the file pointer there again; false when the
// pointer could not be set back, and the write must not be made.
bool noteReplaced(HANDLE h, uint16_t length) {
  replaced.known = false;
  LARGE_INTEGER zero{};
  if (GetFileType(h) != FILE_TYPE_DISK || !SetFilePointerEx(h, zero, &replaced.at, FILE_CURRENT) ||
      !GetFileSizeEx(h, &replaced.fileSize)) {
    return true;
  }
  OVERLAPPED where{};
  where.Offset = replaced.at.LowPart;
  where.OffsetHigh = DWORD(replaced.at.HighPart);
  replaced.count = 0;
  BOOL read = ReadFile(h, replaced.bytes, length, &replaced.count, &where);
  replaced.known = read || GetLastError() == ERROR_HANDLE_EOF;
  // A read at an offset moves the file pointer too.
  return SetFilePointerEx(h, replaced.at, nullptr, FILE_BEGIN) != 0;
}

// After a write that stored only `stored` bytes: those bytes as they were, and the file's
// old length; true when the file is as it was.
bool putBack(HANDLE h, DWORD stored) {
  if (!replaced.known) return false;
  DWORD count = stored < replaced.count ? stored : replaced.count;
  OVERLAPPED where{};
  where.Offset = replaced.at.LowPart;
  where.OffsetHigh = DWORD(replaced.at.HighPart);
  DWORD n = 0;
  if (count > 0 && (!WriteFile(h, replaced.bytes, count, &n, &where) || n != count)) return false;
  if (replaced.at.QuadPart + stored <= replaced.fileSize.QuadPart) return true;
  return SetFilePointerEx(h, replaced.fileSize, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}
}  // namespace

// One write, as on DOS: fewer bytes than given means the disk is full, and nothing is
// retried, so a partial write is reported rather than completed out of place. The part that
// went through is put back first (a file size limit can fall between the two bytes of a
// word): the file then holds its old bytes, and the write counts as none.
DosAnswer WindowsMachine::writeHandle(uint16_t handle, const void* bytes, uint16_t length) {
  OpenFile* f = entryFor(handle);
  if (f == nullptr) return refused(dos_error::INVALID_HANDLE);
  if (!noteReplaced(f->handle, length)) return answerFor(GetLastError(), Call::other);
  DWORD n = 0;
  BOOL done = WriteFile(f->handle, bytes, length, &n, nullptr);
  if (n > 0) f->written = true;
  DWORD e = done ? 0 : GetLastError();
  if (!done && !isFullDisk(e)) return answerFor(e, Call::other);
  if (n > 0 && n < length && putBack(f->handle, n)) n = 0;
  return succeeded(uint16_t(n));
}

}  // namespace platform
