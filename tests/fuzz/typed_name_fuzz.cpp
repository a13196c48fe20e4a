// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The full path of a name typed under a double-byte code page, where names are kept whole
// (Windows): it names the entry typed, or the name is refused. The path's components, read as
// the code page's characters, are those typed (single-byte letters upper-cased, "." and ".."
// resolved against the current directory): a trail byte never changes, never separates, and
// never makes a name bad. A lead byte with no trail byte is refused; a name of plain 8.3
// components, short enough, is taken.
//
// Input: one byte for the code page (low three bits) and the current directory (the next
// two), then the name.
#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/full_path.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The lead bytes that Windows names for the code page, in DOS's form.
struct CodePage {
  const char* name;
  uint8_t leadBytes[8];
};
const CodePage CODE_PAGES[] = {
    {"850", {0, 0}},
    {"932", {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
    {"936", {0x81, 0xFE, 0, 0}},
    {"949", {0x81, 0xFE, 0, 0}},
    {"950", {0x81, 0xFE, 0, 0}},
    {"1361", {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9, 0, 0}},
};
// As Windows gives them, in the code page: ソ (83 5C) and 表 (95 5C) end in a backslash.
const char* const DIRECTORIES[] = {"", "SAVES", "\x83\x5C", "GAMES\\\x95\x5C\x83\x65"};

class Facts final : public DriveFacts {
 public:
  const uint8_t* leadBytes = nullptr;
  const char* directory = "";
  uint8_t currentDrive() override { return 3; }
  bool driveExists(uint8_t drive) override { return drive >= 1 && drive <= 26; }
  bool currentDirectory(uint8_t, platform::DirectoryText& out) override {
    std::strncpy(out, directory, platform::DIRECTORY_MAX);
    out[platform::DIRECTORY_MAX] = 0;
    return true;
  }
  platform::NameForm nameForm() override { return platform::NameForm::keptWhole; }
  const uint8_t* leadByteRanges() override { return leadBytes; }
};

bool isLead(const uint8_t* ranges, unsigned char c) {
  for (; ranges[0] != 0 || ranges[1] != 0; ranges += 2) {
    if (c >= ranges[0] && c <= ranges[1]) return true;
  }
  return false;
}

using Component = std::vector<std::string>;  // its characters

// The characters of `s` split at separators; `broken` when a lead byte has no trail byte.
std::vector<Component> componentsOf(const std::string& s, const uint8_t* leadBytes, bool& broken) {
  std::vector<Component> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (isLead(leadBytes, c)) {
      if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x40) {
        parts.back().push_back(s.substr(i, 2));
        ++i;
      } else {
        broken = true;
        parts.back().push_back(s.substr(i, 1));
      }
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      parts.back().push_back(std::string(1, char(c >= 'a' && c <= 'z' ? c - 32 : c)));
    }
  }
  return parts;
}

// A component that the rules take as it is: a name of one to eight characters and an
// extension of at most three, nothing forbidden, no wildcard.
bool isPlain(const Component& c) {
  if (c.empty()) return true;
  size_t dots = 0, base = 0, extension = 0;
  for (const std::string& ch : c) {
    if (ch.size() == 1) {
      unsigned char b = static_cast<unsigned char>(ch[0]);
      if (b < 32 || std::strchr("\"+,:;<=>[]|*?", b) != nullptr) return false;
      if (b == '.') {
        ++dots;
        continue;
      }
    }
    ++(dots == 0 ? base : extension);
  }
  return dots <= 1 && base >= 1 && base <= 8 && extension <= 3;
}

bool isDot(const Component& c) { return c.size() == 1 && c[0] == "."; }
bool isDotDot(const Component& c) { return c.size() == 2 && c[0] == "." && c[1] == "."; }

std::string joined(const std::vector<Component>& components) {
  std::string s;
  for (const Component& c : components) {
    if (c.empty()) continue;  // an empty component names no entry of its own
    s += "\\";
    for (const std::string& ch : c) s += ch;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 + 200) return 0;
  const CodePage& page = CODE_PAGES[(data[0] & 0x07) % (sizeof CODE_PAGES / sizeof *CODE_PAGES)];
  Facts facts;
  facts.leadBytes = page.leadBytes;
  facts.directory = DIRECTORIES[(data[0] >> 3) & 0x03];
  std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string input = std::string(page.name) + ":" + name;

  FullPathResult r = buildFullPath(
      TextView(reinterpret_cast<const uint8_t*>(name.data()), uint16_t(name.size())), facts);

  bool hasDrive = name.size() >= 2 && name[1] == ':' &&
                  !isLead(page.leadBytes, static_cast<unsigned char>(name[0]));
  unsigned char letter = static_cast<unsigned char>(hasDrive ? name[0] : 'C');
  if (letter >= 'a' && letter <= 'z') letter = static_cast<unsigned char>(letter - 32);
  if (letter < 'A' || letter > 'Z') {
    FUZZ_CHECK(r.error == runtime_error::DEVICE_UNAVAILABLE, input,
               "no drive, error " + std::to_string(r.error));
    return 0;
  }
  std::string rest = hasDrive ? name.substr(2) : name;
  bool fromRoot = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');

  // What the name names: the current directory (unless from the root), then each component
  // typed, "." left out and ".." taking the one before it away.
  bool broken = false, pastRoot = false, allPlain = true;
  std::vector<Component> named;
  if (!fromRoot && facts.directory[0] != 0) {
    named = componentsOf(facts.directory, page.leadBytes, broken);
    // A directory that ends in a backslash (one a single-byte code page reads so) has none put
    // after it.
    if (named.back().empty()) named.pop_back();
  }
  std::vector<Component> typed =
      componentsOf(fromRoot ? rest.substr(1) : rest, page.leadBytes, broken);
  for (const Component& c : typed) {
    if (isDot(c)) continue;
    if (isDotDot(c)) {
      if (named.empty()) pastRoot = true;
      else named.pop_back();
      continue;
    }
    allPlain = allPlain && isPlain(c);
    named.push_back(c);
  }
  bool shortEnough = 4 + std::strlen(facts.directory) + name.size() <= FULL_PATH_MAX;

  if (broken) {
    FUZZ_CHECK(r.error == runtime_error::BAD_FILE_NAME, input,
               "a lead byte without its trail byte was taken");
  }
  if (!broken && allPlain && !pastRoot && shortEnough) {
    FUZZ_CHECK(r.error == 0 && r.cutNameAnswer == 0, input,
               "a plain name was refused: error " + std::to_string(r.error) + ", cut " +
                   std::to_string(r.cutNameAnswer));
  }
  if (r.error != 0 || r.cutNameAnswer != 0) return 0;

  // Taken: the path names the entry typed.
  std::string path(r.path);
  FUZZ_CHECK(path.size() >= 3 && static_cast<unsigned char>(path[0]) == letter && path[1] == ':',
             input, "another drive: " + fuzz::printable(path));
  bool pathBroken = false;
  std::vector<Component> built = componentsOf(path.substr(3), page.leadBytes, pathBroken);
  FUZZ_CHECK(!pathBroken && joined(built) == joined(named), input,
             "the path " + fuzz::printable(path) + " names " + fuzz::printable(joined(built)) +
                 ", not the typed " + fuzz::printable(joined(named)));
  return 0;
}
