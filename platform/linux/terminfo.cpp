// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the terminfo entry of the terminal's type says of its answers, read from the compiled
// entry itself: the program links no terminal library.
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

namespace platform {

namespace {

// The compiled entry: a header of six 16-bit little-endian values (magic, the sizes of the
// names, the booleans, the numbers, the string offsets and the string table), then those
// parts; the numbers are 16-bit in the older format, 32-bit in the newer.
constexpr int LEGACY_MAGIC = 0432;
constexpr int WIDE_NUMBERS_MAGIC = 01036;
// The string capability user7 (u7): the cursor-position question.
constexpr int CURSOR_QUESTION_STRING = 294;
constexpr size_t PATH_MAX_LENGTH = 512;

uint8_t entry[4096];  // as far as the string offsets, which come before the extended part

int valueAt(size_t at) { return int16_t(entry[at] | entry[at + 1] << 8); }

// Whether `folder`/<first letter>/`type`, or the older /<first letter as hex>/ layout,
// holds an entry: 1 with, 0 without the cursor question, -1 where there is none or it
// cannot be read.
int entryAsksCursor(const char* folder, size_t folderLength, const char* type) {
  static const char HEX[] = "0123456789abcdef";
  size_t typeLength = strlen(type);
  if (folderLength == 0 || folderLength + typeLength + 5 > PATH_MAX_LENGTH) return -1;
  for (int layout = 0; layout < 2; ++layout) {
    char path[PATH_MAX_LENGTH];
    memcpy(path, folder, folderLength);
    size_t at = folderLength;
    path[at++] = '/';
    if (layout == 0) {
      path[at++] = type[0];
    } else {
      path[at++] = HEX[uint8_t(type[0]) >> 4];
      path[at++] = HEX[uint8_t(type[0]) & 15];
    }
    path[at++] = '/';
    memcpy(path + at, type, typeLength + 1);
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    size_t length = 0;
    ssize_t n;
    while (length < sizeof(entry) && (n = read(fd, entry + length, sizeof(entry) - length)) > 0) {
      length += size_t(n);
    }
    close(fd);
    if (length < 12) return -1;
    int magic = valueAt(0);
    if (magic != LEGACY_MAGIC && magic != WIDE_NUMBERS_MAGIC) return -1;
    int names = valueAt(2), booleans = valueAt(4), numbers = valueAt(6), strings = valueAt(8);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return -1;
    size_t offsets = 12 + size_t(names) + size_t(booleans);
    offsets += offsets & 1;
    offsets += size_t(numbers) * (magic == LEGACY_MAGIC ? 2 : 4);
    if (strings <= CURSOR_QUESTION_STRING) return 0;
    size_t offset = offsets + 2 * size_t(CURSOR_QUESTION_STRING);
    if (offset + 2 > length) return -1;
    return valueAt(offset) >= 0 ? 1 : 0;  // a negative offset: absent or cancelled
  }
  return -1;
}

int systemAsksCursor(const char* type) {
  static const char* const FOLDERS[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  for (const char* folder : FOLDERS) {
    int asks = entryAsksCursor(folder, strlen(folder), type);
    if (asks >= 0) return asks;
  }
  return -1;
}

// Each folder of a colon-separated list in turn; an empty member stands for the system's.
int listAsksCursor(const char* list, const char* type) {
  bool system = false;
  while (true) {
    const char* end = strchr(list, ':');
    size_t length = end == nullptr ? strlen(list) : size_t(end - list);
    if (length == 0) {
      system = true;
    } else {
      int asks = entryAsksCursor(list, length, type);
      if (asks >= 0) return asks;
    }
    if (end == nullptr) break;
    list = end + 1;
  }
  return system ? systemAsksCursor(type) : -1;
}

}  // namespace

// Where terminfo looks, in its order: TERMINFO, ~/.terminfo, TERMINFO_DIRS, the system's
// folders. A type that names no file (a slash, or empty) has no entry.
bool entryDeniesCursorQuestion(const char* type) {
  if (type[0] == 0 || strchr(type, '/') != nullptr || strcmp(type, ".") == 0 ||
      strcmp(type, "..") == 0) {
    return false;
  }
  const char* own = getenv("TERMINFO");
  int asks = own != nullptr ? entryAsksCursor(own, strlen(own), type) : -1;
  const char* home = getenv("HOME");
  if (asks < 0 && home != nullptr && strlen(home) + 10 < PATH_MAX_LENGTH) {
    char folder[PATH_MAX_LENGTH];
    size_t length = strlen(home);
    memcpy(folder, home, length);
    memcpy(folder + length, "/.terminfo", 10);
    asks = entryAsksCursor(folder, length + 10, type);
  }
  const char* list = getenv("TERMINFO_DIRS");
  if (asks < 0) asks = list != nullptr ? listAsksCursor(list, type) : systemAsksCursor(type);
  return asks == 0;
}

}  // namespace platform
