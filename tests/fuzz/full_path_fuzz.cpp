// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The full-path builder with fuzzed names and drive facts. A result never exceeds 128
// characters, starts at a drive's root ("X:\" or "X:/"), keeps no "." or ".." component, holds
// no forbidden character and only 8.3 components, and builds to itself again; errors are
// DEVICE_UNAVAILABLE for exactly the drive and directory failures, BAD_FILE_NAME for
// everything else, and nothing other. Where names are kept whole, a name is refused exactly
// when one of its components is longer than 8.3 (in characters under UTF-8), and only a
// refused name is built otherwise than on DOS.
//
// Input: one byte for the current drive, one for the drive facts and the name form, then the name.
#include <stdint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "services/full_path.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Current directories as the system gives them: 8.3 components, upper case, no drive.
const char* const DIRECTORIES[] = {
    "",
    "SAVES",
    "GAMES\\ROVAKE",
    "A\\B\\C\\D",
    "ROVAKE.DIR\\X.Y",
    "ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH.IJK\\ABCDEFGH",  // 64 characters
};

class Facts final : public DriveFacts {
 public:
  uint8_t current = 3;
  uint32_t existing = 0;  // bit d: drive d exists
  const char* directory = "";
  bool directoryAvailable = true;
  std::vector<std::string> asked;

  uint8_t currentDrive() override {
    asked.push_back("currentDrive");
    return current;
  }
  bool driveExists(uint8_t drive) override {
    asked.push_back("driveExists");
    return drive < 32 && (existing >> drive & 1) != 0;
  }
  bool currentDirectory(uint8_t, platform::DirectoryText& out) override {
    asked.push_back("currentDirectory");
    std::strncpy(out, directory, platform::DIRECTORY_MAX);
    out[platform::DIRECTORY_MAX] = 0;
    return directoryAvailable;
  }
  platform::NameForm names = platform::NameForm::cutToEightThree;
  platform::NameForm nameForm() override { return names; }
  const uint8_t* leadByteRanges() override { return platform::NO_LEAD_BYTES; }
};

bool isForbidden(unsigned char c) { return c < 32 || std::strchr("\"+,:;<=>[]|", c) != nullptr; }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> componentsOf(const std::string& s) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (isSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Characters in `s`: under UTF-8 a first byte (C2 to F4) and the continuation bytes (80 to
// BF) that follow it, up to the number it announces, are one; every other byte is one.
size_t charactersIn(const std::string& s, bool utf8) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    size_t more = !utf8                    ? 0
                  : c >= 0xC2 && c <= 0xDF ? 1
                  : c >= 0xE0 && c <= 0xEF ? 2
                  : c >= 0xF0 && c <= 0xF4 ? 3
                                           : 0;
    for (; more > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --more)
      ++i;
  }
  return count;
}

bool isEightThree(const std::string& component, bool utf8) {
  if (component.empty()) return true;  // "A\\B": the rules let an empty component stand
  size_t dot = component.find('.');
  std::string base = component.substr(0, dot);
  if (base.empty() || charactersIn(base, utf8) > 8) return false;
  if (dot == std::string::npos) return true;
  std::string extension = component.substr(dot + 1);
  return charactersIn(extension, utf8) <= 3 && extension.find('.') == std::string::npos;
}

FullPathResult build(const std::string& name, Facts& facts) {
  return buildFullPath(
      TextView(reinterpret_cast<const uint8_t*>(name.data()), uint16_t(name.size())), facts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 2 + 300) return 0;
  Facts facts;
  facts.current = data[0] % 28;  // 0 and 27 are no drive at all
  uint8_t f = data[1];
  facts.directory = DIRECTORIES[(f & 0x0F) % (sizeof DIRECTORIES / sizeof *DIRECTORIES)];
  facts.directoryAvailable = (f & 0x10) == 0;
  facts.existing = (f & 0x20) != 0 ? 0x07FFFFFE : 0x0000000E;  // A..Z, or A:, B: and C:
  const platform::NameForm forms[] = {
      platform::NameForm::cutToEightThree, platform::NameForm::keptWhole,
      platform::NameForm::keptWholeUtf8, platform::NameForm::keptWholeUtf8};
  facts.names = forms[f >> 6];
  bool utf8 = facts.names == platform::NameForm::keptWholeUtf8;
  std::string name(reinterpret_cast<const char*>(data) + 2, size - 2);

  FullPathResult r = build(name, facts);

  // Which drive the name names, and whether it starts at the root.
  bool hasDrive = name.size() >= 2 && name[1] == ':';
  unsigned char letter = static_cast<unsigned char>(name[0]);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<unsigned char>(letter - 32);
  uint8_t drive = hasDrive ? static_cast<uint8_t>(letter - 64) : facts.current;
  std::string rest = hasDrive ? name.substr(2) : name;
  bool fromRoot = !rest.empty() && isSeparator(rest[0]);
  bool driveFails = drive == 0 || drive >= 32 || (facts.existing >> drive & 1) == 0;
  bool directoryFails = !fromRoot && !facts.directoryAvailable;

  FUZZ_CHECK(!hasDrive || std::find(facts.asked.begin(), facts.asked.end(), "currentDrive") ==
                              facts.asked.end(),
             name, "asked for the current drive of a name with a drive");
  FUZZ_CHECK(!fromRoot || std::find(facts.asked.begin(), facts.asked.end(), "currentDirectory") ==
                              facts.asked.end(),
             name, "asked for the current directory of a name from the root");

  if (driveFails || directoryFails) {
    FUZZ_CHECK(r.error == runtime_error::DEVICE_UNAVAILABLE, name,
               "a missing drive or directory gave " + std::to_string(r.error));
    return 0;
  }
  FUZZ_CHECK(r.error == 0 || r.error == runtime_error::BAD_FILE_NAME, name,
             "error " + std::to_string(r.error));
  FUZZ_CHECK(r.error == 0 || r.cutNameAnswer == 0, name, "a bad name with a cut-name answer");
  if (facts.names == platform::NameForm::keptWhole) {
    // Built as on DOS, and marked where DOS cut.
    Facts onDos = facts;
    onDos.names = platform::NameForm::cutToEightThree;
    FullPathResult dos = build(name, onDos);
    FUZZ_CHECK(dos.error == r.error && std::string(dos.path) == r.path && dos.cutNameAnswer == 0,
               name,
               "built otherwise than on DOS: " + fuzz::printable(r.path) + " and " +
                   fuzz::printable(dos.path));
  }
  bool forbidden = false;
  for (unsigned char c : rest) forbidden = forbidden || isForbidden(c);
  if (forbidden) {
    FUZZ_CHECK(r.error == runtime_error::BAD_FILE_NAME, name,
               "a forbidden character was let through");
  }
  if (r.error != 0) return 0;

  // The components typed (the drive and a starting separator left out): which are longer than
  // 8.3, the last one apart. A "." or ".." component is never cut.
  std::vector<std::string> typed = componentsOf(fromRoot ? rest.substr(1) : rest);
  bool folderTooLong = false, fileTooLong = false;
  for (size_t i = 0; i < typed.size(); ++i) {
    bool tooLong = !typed[i].empty() && typed[i][0] != '.' && !isEightThree(typed[i], utf8);
    (i + 1 < typed.size() ? folderTooLong : fileTooLong) |= tooLong;
  }
  RuntimeError answer = facts.names == platform::NameForm::cutToEightThree ? 0
                        : folderTooLong ? runtime_error::PATH_NOT_FOUND
                        : fileTooLong   ? runtime_error::FILE_NOT_FOUND
                                        : 0;
  FUZZ_CHECK(r.cutNameAnswer == answer, name,
             "cut-name answer " + std::to_string(r.cutNameAnswer) + " where " +
                 std::to_string(answer) + " is due");
  if (r.cutNameAnswer != 0) return 0;

  std::string path(r.path);
  FUZZ_CHECK(path.size() == r.length && r.length <= FULL_PATH_MAX, name,
             "length " + std::to_string(r.length) + " for " + fuzz::printable(path));
  // The root's separator stands as typed: "/X" gives "C:/X".
  FUZZ_CHECK(
      path.size() >= 3 && path[0] == char('@' + drive) && path[1] == ':' && isSeparator(path[2]),
      name, "does not start at the root of the drive: " + fuzz::printable(path));
  std::vector<std::string> components = componentsOf(path.substr(3));
  for (const std::string& c : components) {
    FUZZ_CHECK(c != "." && c != "..", name, "a dot component is left in " + fuzz::printable(path));
    FUZZ_CHECK(isEightThree(c, utf8), name,
               "no 8.3 component: " + fuzz::printable(c) + " in " + fuzz::printable(path));
    for (unsigned char ch : c) {
      FUZZ_CHECK(!isForbidden(ch) && !(ch >= 'a' && ch <= 'z'), name,
                 "forbidden or lower-case character in " + fuzz::printable(path));
    }
  }
  // A wildcard left in the last component is always marked. The mark may also stand for one
  // typed in the name's last component and then dropped with an extension's 4th character.
  bool wildcard = components.back().find_first_of("*?") != std::string::npos;
  std::string typedLast =
      rest.substr(rest.find_last_of("\\/") == std::string::npos ? 0 : rest.find_last_of("\\/") + 1);
  bool typedWildcard = typedLast.find_first_of("*?") != std::string::npos;
  FUZZ_CHECK(!wildcard || r.lastComponentHasWildcard, name,
             "unmarked wildcard in " + fuzz::printable(path));
  FUZZ_CHECK(!r.lastComponentHasWildcard || typedWildcard, name,
             "a wildcard marked in " + fuzz::printable(path));

  // A full path is its own full path.
  Facts again = facts;
  FullPathResult twice = build(path, again);
  FUZZ_CHECK(twice.error == 0 && std::string(twice.path) == path, name,
             "the full path " + fuzz::printable(path) + " builds to " +
                 fuzz::printable(twice.path) + ", error " + std::to_string(twice.error));
  return 0;
}
