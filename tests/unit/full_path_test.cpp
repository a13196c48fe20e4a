// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The full path built from a file name: drive, current directory, 8.3 components, "." and
// "..", forbidden characters, the 128-character limit and wildcards.
#include "services/full_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TextView viewOf(const std::string& s) {
  return TextView(reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size()));
}

// Drives A:, C: and D: exist; C: is current. Every question is recorded.
class FakeDrives final : public DriveFacts {
 public:
  std::string directoryOfC;
  std::string directoryOfD = "WORK";
  bool directoryAvailable = true;
  std::vector<std::string> asked;

  uint8_t currentDrive() override {
    asked.push_back("current");
    return 3;
  }
  bool driveExists(uint8_t drive) override {
    asked.push_back("exists " + std::to_string(drive));
    return drive == 1 || drive == 3 || drive == 4;
  }
  bool currentDirectory(uint8_t drive, platform::DirectoryText& directory) override {
    asked.push_back("directory " + std::to_string(drive));
    std::strncpy(directory, drive == 4 ? directoryOfD.c_str() : directoryOfC.c_str(),
                 platform::DIRECTORY_MAX);
    return directoryAvailable;
  }
  platform::NameForm names = platform::NameForm::cutToEightThree;
  platform::NameForm nameForm() override { return names; }
  std::vector<uint8_t> leadBytes = {0, 0};
  const uint8_t* leadByteRanges() override { return leadBytes.data(); }
};

struct PathCase {
  const char* name;
  const char* currentDirectory;  // of C:
  const char* path;              // the full path, or nullptr when `error` is raised
  RuntimeError error;
  bool wildcard = false;
};

FullPathResult build(const std::string& name, FakeDrives& drives) {
  return buildFullPath(viewOf(name), drives);
}

// A path in quotes, or the error raised instead.
std::string describe(const char* path, RuntimeError error) {
  if (path == nullptr) return "error " + std::to_string(error);
  std::string quoted = "'";
  quoted += path;
  quoted += "'";
  return quoted;
}

std::string describe(const FullPathResult& r) {
  return describe(r.error != 0 ? nullptr : r.path, r.error);
}

void expectCases(const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) {
    FakeDrives drives;
    drives.directoryOfC = c.currentDirectory;
    FullPathResult r = build(c.name, drives);
    EXPECT_EQ(describe(r), describe(c.path, c.error))
        << "name '" << c.name << "' in '" << c.currentDirectory << "'";
    if (c.path != nullptr) {
      EXPECT_EQ(r.length, std::strlen(c.path)) << c.name;
      EXPECT_EQ(r.lastComponentHasWildcard, c.wildcard) << c.name;
    }
  }
}

TEST(FullPath, DriveAndCurrentDirectory) {
  expectCases({
      {"ROVAKE00.GAM", "", "C:\\ROVAKE00.GAM", 0},
      {"ROVAKE00.GAM", "SAVES", "C:\\SAVES\\ROVAKE00.GAM", 0},
      {"ROVAKE00.GAM", "GAMES\\ROVAKE", "C:\\GAMES\\ROVAKE\\ROVAKE00.GAM", 0},
      {"rovake00.gam", "", "C:\\ROVAKE00.GAM", 0},
      {"d:x", "SAVES", "D:\\WORK\\X", 0},
      {"D:\\X", "SAVES", "D:\\X", 0},
      {"\\X", "SAVES", "C:\\X", 0},
      {"/X/y", "SAVES", "C:/X/Y", 0},
      {"C:", "SAVES", "C:\\SAVES\\", 0},
      {"B:X", "", nullptr, 68},  // the drive does not exist
      {"@:X", "", nullptr, 68},  // drive number 0
      {"1:X", "", nullptr, 68},  // below A: the number wraps round to an invalid drive
      {"C", "", "C:\\C", 0},     // one character has no drive
  });
}

TEST(FullPath, AsksOnlyWhatTheNameNeeds) {
  FakeDrives drives;
  build("D:\\X", drives);
  EXPECT_EQ(drives.asked, (std::vector<std::string>{"exists 4"}));
  drives.asked.clear();
  build("X", drives);
  EXPECT_EQ(drives.asked, (std::vector<std::string>{"current", "exists 3", "directory 3"}));
  drives.asked.clear();
  build("@:X", drives);
  EXPECT_TRUE(drives.asked.empty());
}

TEST(FullPath, DirectoryUnavailable) {
  FakeDrives drives;
  drives.directoryAvailable = false;
  EXPECT_EQ(build("X", drives).error, 68);
  EXPECT_EQ(build("\\X", drives).error, 0);  // the root needs no current directory
}

TEST(FullPath, EightDotThreeComponents) {
  expectCases({
      {"ROVAKE001.GAM", "", nullptr, 64},  // the 9th character starts the extension
      {"ROVAKE001", "", "C:\\ROVAKE00.1", 0},
      {"ABCDEFGHIJKLMN", "", "C:\\ABCDEFGH.IJK", 0},
      {"A.BCDEF", "", "C:\\A.BCD", 0},
      {"A.", "", "C:\\A.", 0},
      {"A.B.C", "", nullptr, 64},
      {"ABCDEFGH.IJK.L", "", nullptr, 64},  // a second full stop even after a full extension
      {"LONGNAMES\\X", "", "C:\\LONGNAME.S\\X", 0},
      {"A B", "", "C:\\A B", 0},
      {"\x80\xff", "", "C:\\\x80\xff", 0},  // only a to z change case
  });
}

TEST(FullPath, ForbiddenCharacters) {
  for (char c : std::string("\"+,:;<=>[]|\x01\x1f")) {
    FakeDrives drives;
    EXPECT_EQ(build(std::string("AB") + c + "D", drives).error, 64) << int(c);
  }
  FakeDrives drives;
  EXPECT_EQ(build(std::string("A\0B", 3), drives).error, 64);
  EXPECT_EQ(build("C:X:Y", drives).error, 64);  // a second colon
}

TEST(FullPath, DotAndDotDotComponents) {
  expectCases({
      {".\\X", "SAVES", "C:\\SAVES\\X", 0},
      {"A\\.\\B", "", "C:\\A\\B", 0},
      {"A\\.", "", "C:\\A\\", 0},
      {".", "SAVES", "C:\\SAVES\\", 0},
      {"..\\X", "SAVES", "C:\\X", 0},
      {"..\\..\\X", "GAMES\\ROVAKE", "C:\\X", 0},
      {"A\\..\\B", "SAVES", "C:\\SAVES\\B", 0},
      {"A/../B", "", "C:\\B", 0},
      {"A\\..", "SAVES", "C:\\SAVES\\", 0},
      {"A\\\\..\\B", "", "C:\\A\\B", 0},  // the empty component goes with ".."
      {"..\\X", "", nullptr, 64},         // past the root
      {"\\..\\X", "SAVES", nullptr, 64},
      {"..\\..\\X", "SAVES", nullptr, 64},
      {"...", "", nullptr, 64},
      {"..X", "", nullptr, 64},
      {".X", "", nullptr, 64},
      {"A\\\\B", "", "C:\\A\\\\B", 0},  // an empty component stays
  });
}

TEST(FullPath, Wildcards) {
  expectCases({
      {"ROVAKE*.GAM", "", "C:\\ROVAKE*.GAM", 0, true},
      {"ROVAKE00.GA?", "", "C:\\ROVAKE00.GA?", 0, true},
      {"*\\X", "", "C:\\*\\X", 0, false},  // only the last component counts
      {"X\\*", "", "C:\\X\\*", 0, true},
      {"ABCDEFGH.IJK*", "", "C:\\ABCDEFGH.IJK", 0, true},  // dropped, but still a wildcard name
      {"*\\..", "SAVES", "C:\\SAVES\\", 0, false},
  });
}

// Where the system keeps names whole, a name is built as on DOS, and one that the rules cut
// gets the answer for an entry that is not there: no other entry may be opened in its place.
struct KeptWholeCase {
  platform::NameForm form;
  const char* name;
  const char* path;  // nullptr when `error` is raised
  RuntimeError error;
  RuntimeError cutNameAnswer;
};

TEST(FullPath, NamesKeptWhole) {
  using platform::NameForm;
  const NameForm cut = NameForm::cutToEightThree, whole = NameForm::keptWhole,
                 utf8 = NameForm::keptWholeUtf8;
  const KeptWholeCase cases[] = {
      {whole, "ROVAKE00.GAM", "C:\\ROVAKE00.GAM", 0, 0},
      {whole, "rovake1\\rovake00.gam", "C:\\ROVAKE1\\ROVAKE00.GAM", 0, 0},
      // A folder cut: "Path not found", as for a folder that is missing.
      {whole, "ROVAKESAVES\\ROVAKE00.GAM", "C:\\ROVAKESA.VES\\ROVAKE00.GAM", 0, 76},
      {whole, "ROVAKE.BACKUP/ROVAKE00.GAM", "C:\\ROVAKE.BAC/ROVAKE00.GAM", 0, 76},
      {whole, "ROVAKESAVES\\..\\ROVAKE00.GAM", "C:\\ROVAKE00.GAM", 0, 76},
      {whole, "LONGNAMES\\LONGNAMES", "C:\\LONGNAME.S\\LONGNAME.S", 0, 76},
      // The file cut: "File not found", where a missing file would be created.
      {whole, "LONGNAMES", "C:\\LONGNAME.S", 0, 53},
      {whole, "A.BCDEF", "C:\\A.BCD", 0, 53},
      // What DOS refuses stays refused as it is.
      {whole, "ROVAKE001.GAM", nullptr, 64, 0},
      {whole, "LONGNAMES\\A;B", nullptr, 64, 0},
      // Each byte a character: "ROVAKE" and two sigmas in UTF-8 are ten.
      {whole, "ROVAKE\xce\xa3\xce\xa3\\ROVAKE00.GAM", "C:\\ROVAKE\xce\xa3.\xce\xa3\\ROVAKE00.GAM",
       0, 76},
      // UTF-8: the characters count.
      {utf8, "ROVAKE\xce\xa3\xce\xa3\\ROVAKE00.GAM", "C:\\ROVAKE\xce\xa3\xce\xa3\\ROVAKE00.GAM", 0,
       0},
      {utf8,
       "ROVAKE\xc3\xa9"
       "1.GAM",
       "C:\\ROVAKE\xc3\xa9"
       "1.GAM",
       0, 0},
      {utf8,
       "\xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9"
       "ABCDE.\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
       "C:\\\xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9"
       "ABCDE.\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
       0, 0},
      {utf8, "ROVAKE\xce\xa3\xce\xa3\xce\xa3\\ROVAKE00.GAM",
       "C:\\ROVAKE\xce\xa3\xce\xa3.\xce\xa3\\ROVAKE00.GAM", 0, 76},
      {utf8, "A.\xce\xa3\xce\xa3\xce\xa3\xce\xa3", "C:\\A.\xce\xa3\xce\xa3\xce\xa3", 0,
       53},  // dropped whole
      {utf8,
       "ROVAKE\xc3\xa9"
       "12.GAM",
       nullptr, 64, 0},
      // Bytes that begin no character, or a first byte that the rest does not follow, count
      // as one character each.
      {utf8,
       "ROVAKE\xe9\xe9"
       ".GAM",
       "C:\\ROVAKE\xe9\xe9.GAM", 0, 0},
      {utf8,
       "ROVAKE\xe9\xe9"
       "1",
       "C:\\ROVAKE\xe9\xe9.1", 0, 53},
      {utf8,
       "ABCDEFG\xce"
       "X",
       "C:\\ABCDEFG\xce.X", 0, 53},
      {utf8, "ROVAKE\xf8\x80\x80", "C:\\ROVAKE\xf8\x80.\x80", 0, 53},  // 0xF5 and up begin nothing
      {utf8, "\xa3\xa3\xa3\xa3\xa3\xa3\xa3\xa3\xa3", "C:\\\xa3\xa3\xa3\xa3\xa3\xa3\xa3\xa3.\xa3", 0,
       53},
      // DOS cuts and says nothing.
      {cut, "ROVAKESAVES\\ROVAKE00.GAM", "C:\\ROVAKESA.VES\\ROVAKE00.GAM", 0, 0},
      {cut, "LONGNAMES", "C:\\LONGNAME.S", 0, 0},
      {cut, "ROVAKE\xce\xa3\xce\xa3\\X", "C:\\ROVAKE\xce\xa3.\xce\xa3\\X", 0, 0},
  };
  for (const KeptWholeCase& c : cases) {
    FakeDrives drives;
    drives.names = c.form;
    FullPathResult r = build(c.name, drives);
    EXPECT_EQ(describe(r), describe(c.path, c.error))
        << "name '" << c.name << "', form " << int(c.form);
    EXPECT_EQ(r.cutNameAnswer, c.cutNameAnswer) << "name '" << c.name << "', form " << int(c.form);
  }
}

// Code page 932: a trail byte may be a letter, a backslash, a bar or a bracket (テ 83 65,
// ソ 83 5C, ポ 83 7C, 表 95 5C); it is part of its character and no rule reads it.
TEST(FullPath, DoubleByteCharactersStayWhole) {
  using platform::NameForm;
  const NameForm cut = NameForm::cutToEightThree, whole = NameForm::keptWhole;
  struct Case {
    NameForm form;
    const char* currentDirectory;
    const char* name;
    const char* path;  // nullptr when `error` is raised
    RuntimeError error;
    RuntimeError cutNameAnswer;
  } cases[] = {
      {whole, "", "rovake\x83\x65.gam", "C:\\ROVAKE\x83\x65.GAM", 0, 0},
      {whole, "", "ROVAKE\x83\x7c.GAM", "C:\\ROVAKE\x83\x7c.GAM", 0, 0},
      {whole, "", "ROVAKE\x83\x5b\x83\x5d.GAM", "C:\\ROVAKE\x83\x5b\x83\x5d.GAM", 0, 0},
      {whole, "", "ROVAKE\x83\x5cROVAKE00.GAM", nullptr, 64, 0},  // one name of 15 characters
      {whole, "", "\x95\x5c\\..\\ROVAKE00.GAM", "C:\\ROVAKE00.GAM", 0, 0},
      {whole, "\x83\x5c", "ROVAKE00.GAM", "C:\\\x83\x5c\\ROVAKE00.GAM", 0, 0},
      {whole, "\x83\x5c", "..\\ROVAKE00.GAM", "C:\\ROVAKE00.GAM", 0, 0},
      // Where names are kept whole a double-byte character is one character of the eight.
      {whole, "", "ROVAKE\x83\x65\x83\x65.GAM", "C:\\ROVAKE\x83\x65\x83\x65.GAM", 0, 0},
      {whole, "", "ROVAKE\x83\x65\x83\x65\x83\x65.GAM", nullptr, 64, 0},
      {whole, "", "ROVAKE\x83\x65\x83\x65\x83\x65\\X", "C:\\ROVAKE\x83\x65\x83\x65.\x83\x65\\X", 0,
       76},
      {whole, "", "A.\x83\x65\x83\x65\x83\x65\x83\x65", "C:\\A.\x83\x65\x83\x65\x83\x65", 0, 53},
      // DOS's names hold bytes: the character takes two places and is never split.
      {cut, "", "ROVAKE\x83\x65\x83\x65", "C:\\ROVAKE\x83\x65.\x83\x65", 0, 0},
      {cut, "", "ABCDEFG\x83\x65", "C:\\ABCDEFG.\x83\x65", 0, 0},
      {cut, "", "A.B\x83\x65", "C:\\A.B\x83\x65", 0, 0},
      {cut, "", "A.BC\x83\x65", "C:\\A.BC", 0, 0},
      // A lead byte with no trail byte is no character.
      {whole, "", "ROVAKE\x83", nullptr, 64, 0},
      {whole, "", "ROVAKE\x83.GAM", nullptr, 64, 0},
      {whole, "", "\x83:X", nullptr, 64, 0},  // not a drive
  };
  for (const Case& c : cases) {
    FakeDrives drives;
    drives.names = c.form;
    drives.leadBytes = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    drives.directoryOfC = c.currentDirectory;
    FullPathResult r = build(c.name, drives);
    EXPECT_EQ(describe(r), describe(c.path, c.error))
        << "name '" << c.name << "', form " << int(c.form);
    EXPECT_EQ(r.cutNameAnswer, c.cutNameAnswer) << "name '" << c.name << "', form " << int(c.form);
  }
}

// "C:\" and nine components "AAAAAAAA.AAA\" are 120 characters.
TEST(FullPath, At128Characters) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "AAAAAAAA.AAA\\";
  FakeDrives drives;
  FullPathResult r = build("\\" + nine + "BBBBBBBB", drives);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.length, 128);
  EXPECT_EQ(r.path[128], 0);
  EXPECT_EQ(build("\\" + nine + "BBBBBBBBB", drives).error, 64);  // the inserted full stop counts
  EXPECT_EQ(build("\\" + nine + "BBBBBBBB\\", drives).error, 64);
  EXPECT_EQ(build("\\" + nine + "BBBBBBBB.CCC", drives).error, 64);
  // Dropped characters and removed components do not count.
  EXPECT_EQ(build("\\" + nine.substr(0, 13 * 8) + "AAAAAAAA.AAAXXXX\\BBBBBBBB", drives).error, 0);
  EXPECT_EQ(build("\\" + nine + ".\\.\\BBBBBBBB", drives).error, 0);
}

// Whatever the name, a built path is at most 128 characters of upper-case 8.3 components
// with no "." or ".." left and no forbidden character.
TEST(FullPath, RandomNamesGiveWellFormedPaths) {
  const std::string alphabet = "AbZz09.\\/*?;:\" _\x01\x80";
  std::mt19937 random(1234);
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    size_t length = 1 + random() % 40;
    for (size_t i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    FakeDrives drives;
    drives.directoryOfC = round % 2 == 0 ? "" : "GAMES\\ROVAKE";
    FullPathResult r = build(name, drives);
    if (r.error != 0) {
      EXPECT_TRUE(r.error == 64 || r.error == 68) << name;
      continue;
    }
    std::string path(r.path);
    ASSERT_EQ(path.size(), r.length) << name;
    ASSERT_LE(path.size(), 128u) << name;
    ASSERT_GE(path.size(), 3u) << name;
    EXPECT_EQ(path[1], ':') << name;
    EXPECT_TRUE(path[2] == '\\' || path[2] == '/') << name;
    size_t start = 3;
    while (start <= path.size()) {
      size_t end = path.find_first_of("\\/", start);
      if (end == std::string::npos) end = path.size();
      std::string component = path.substr(start, end - start);
      size_t dot = component.find('.');
      std::string base = component.substr(0, dot);
      std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
      EXPECT_TRUE(component.empty() || !base.empty()) << name << " -> " << path;
      EXPECT_LE(base.size(), 8u) << name << " -> " << path;
      EXPECT_LE(extension.size(), 3u) << name << " -> " << path;
      EXPECT_EQ(extension.find('.'), std::string::npos) << name << " -> " << path;
      EXPECT_EQ(component.find_first_of("\"+,:;<=>[]|\x01"
                                        "abz"),
                std::string::npos)
          << name << " -> " << path;
      start = end + 1;
    }
  }
}

}  // namespace
