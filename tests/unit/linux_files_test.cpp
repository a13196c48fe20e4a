// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The Linux machine's DOS file services on real files in a temporary working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/linux_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::DosAnswer;
namespace access = platform::access_mode;

// Drives LinuxMachine's DOS calls against a fresh temporary folder that the fixture makes the
// working directory, and compares the answers with what the standard library sees there. Tests
// usually lay out files with writeFile, open or create one by its DOS path, pass the returned
// handle to the read, write, move and close calls, then check the content on disk. Failures are
// checked by DOS error number. The working directory belongs to the whole process, so these tests
// cannot share a process with others running at the same time.
std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next line opens it.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class LinuxFiles : public ::testing::Test {
 protected:
  // The `linux` member is built before SetUp runs, so C: has to follow the directory current at
  // the time of each call, not the one at construction.
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/linux-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so that the process is not left in a directory that no
    // longer exists.
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  // Makes one read from the current file pointer, so it returns at most 64 bytes; test contents
  // must stay shorter. The handle stays open for the caller to close.
  std::string readAll(uint16_t handle) {
    char bytes[64];
    DosAnswer a = linux.readHandle(handle, bytes, sizeof(bytes));
    EXPECT_FALSE(a.failed);
    return std::string(bytes, a.value);
  }

  char* argv[2] = {const_cast<char*>("tierfix"), nullptr};
  char* envp[1] = {nullptr};
  platform::LinuxMachine linux{1, argv, envp};
  fs::path folder, previous;
};

TEST_F(LinuxFiles, DriveCIsTheWorkingDirectory) {
  EXPECT_EQ(linux.currentDrive(), 3);
  EXPECT_FALSE(linux.driveFreeSpace(3).failed);
  EXPECT_TRUE(linux.driveFreeSpace(4).failed);
  // Filled with "x" so that the empty result, meaning the root, proves the call wrote to it.
  char directory[65] = "x";
  EXPECT_FALSE(linux.currentDirectory(3, directory).failed);
  EXPECT_STREQ(directory, "");
  writeFile("ROVAKE00.GAM", "x");
  // The file does exist in the working directory; error 3 shows that the drive letter is checked
  // and not just dropped.
  DosAnswer other = linux.openFile("D:\\ROVAKE00.GAM", access::READ_WRITE);
  EXPECT_TRUE(other.failed);
  EXPECT_EQ(other.error, 3);
}

TEST_F(LinuxFiles, NamesMatchWithoutRegardToCaseExactFirst) {
  fs::create_directory("Saves");
  writeFile("Saves/rovake00.gam", "lower");
  DosAnswer a = linux.openFile("C:\\SAVES\\ROVAKE00.GAM", access::READ_ONLY);
  ASSERT_FALSE(a.failed);
  EXPECT_EQ(readAll(a.value), "lower");
  EXPECT_FALSE(linux.closeHandle(a.value).failed);

  writeFile("Saves/ROVAKE00.GAM", "exact");
  writeFile("Saves/Rovake00.Gam", "mixed");
  a = linux.openFile("C:/SAVES/ROVAKE00.GAM", access::READ_ONLY);
  ASSERT_FALSE(a.failed);
  EXPECT_EQ(readAll(a.value), "exact");
  linux.closeHandle(a.value);
}

// The command line is upper-cased, but each component spelled as typed is the entry opened;
// of entries that differ only in case, none is guessed. The folder's own order is no guide
// (ext4 lists by hash).
TEST_F(LinuxFiles, TheEntrySpelledAsTypedWinsAndCaseTwinsAreRefused) {
  // Each file holds its own name, or below its folder's name, so the content read back tells which
  // of the case twins was opened.
  for (const char* name : {"rovake00.gam", "Rovake00.gam", "only.gam"}) writeFile(name, name);
  for (const char* folder : {"rovake1", "ROVAKE1", "rovake2/Rovake2", "rovake2/rovake2"}) {
    fs::create_directories(folder);
    writeFile(std::string(folder) + "/ROVAKE00.GAM", folder);
  }
  struct Case {
    const char* typed;
    const char* path;
    const char* opened;  // null: refused with `error`
    uint16_t error;
  };
  // With no entry spelled as typed, twins are refused: error 5 when the file is ambiguous, 3 when
  // a folder is. "ONLY.GAM" has a single match and opens. In the last case ".." cancels "rovake1",
  // so "Rovake00.gam" lines up with the path's only component.
  const Case cases[] = {
      {"rovake00.gam", "C:\\ROVAKE00.GAM", "rovake00.gam", 0},
      {"Rovake00.gam", "C:\\ROVAKE00.GAM", "Rovake00.gam", 0},
      {"ROVAKE00.GAM", "C:\\ROVAKE00.GAM", nullptr, 5},
      {"ONLY.GAM", "C:\\ONLY.GAM", "only.gam", 0},
      {"rovake1/ROVAKE00.GAM", "C:\\ROVAKE1\\ROVAKE00.GAM", "rovake1", 0},
      {"ROVAKE1\\rovake00.gam", "C:\\ROVAKE1\\ROVAKE00.GAM", "ROVAKE1", 0},
      {"Rovake1/ROVAKE00.GAM", "C:\\ROVAKE1\\ROVAKE00.GAM", nullptr, 3},
      // Each component as typed at its place, also where two upper-case alike.
      {"rovake2/Rovake2/ROVAKE00.GAM", "C:\\ROVAKE2\\ROVAKE2\\ROVAKE00.GAM", "rovake2/Rovake2", 0},
      {"rovake1/../Rovake00.gam", "C:\\ROVAKE00.GAM", "Rovake00.gam", 0},
  };
  for (const Case& c : cases) {
    char* words[] = {const_cast<char*>(c.typed), nullptr};
    // The typed words are state outside the machine object. They must be set before the open and
    // cleared after it, or they would steer later opens and point to an array that is gone.
    platform::keepTypedWords(words);
    DosAnswer a = linux.openFile(c.path, access::READ_ONLY);
    platform::keepTypedWords(nullptr);
    if (c.opened == nullptr) {
      EXPECT_TRUE(a.failed) << c.typed;
      EXPECT_EQ(a.error, c.error) << c.typed;
      continue;
    }
    ASSERT_FALSE(a.failed) << c.typed;
    EXPECT_EQ(readAll(a.value), c.opened) << c.typed;
    linux.closeHandle(a.value);
  }
}

// Error 2 means only the last name is missing. Error 3 covers a missing folder, a file used as a
// folder, and an empty component, whether at the end or in the middle.
TEST_F(LinuxFiles, MissingFileOrFolder) {
  struct MissingCase {
    const char* path;
    uint16_t error;
  };
  fs::create_directory("SAVES");
  writeFile("FILE.TXT", "x");
  for (MissingCase c :
       {MissingCase{"C:\\ROVAKE00.GAM", 2}, MissingCase{"C:\\SAVES\\ROVAKE00.GAM", 2},
        MissingCase{"C:\\NONE\\ROVAKE00.GAM", 3}, MissingCase{"C:\\FILE.TXT\\X", 3},
        MissingCase{"C:\\SAVES\\", 3}, MissingCase{"C:\\\\X", 3}}) {
    DosAnswer a = linux.openFile(c.path, access::READ_WRITE);
    EXPECT_TRUE(a.failed) << c.path;
    EXPECT_EQ(a.error, c.error) << c.path;
    EXPECT_FALSE(a.critical.happened) << c.path;
  }
}

TEST_F(LinuxFiles, CreateMakesAnEmptyFileUnderTheUpperCaseName) {
  DosAnswer a = linux.createFile("C:\\ROVAKE00.GAM");
  ASSERT_FALSE(a.failed);
  EXPECT_FALSE(linux.closeHandle(a.value).failed);
  EXPECT_TRUE(fs::exists("ROVAKE00.GAM"));
  EXPECT_EQ(fs::file_size("ROVAKE00.GAM"), 0u);
}

// An entry that matches except for case counts as present: create opens it with its content kept
// and makes no second, upper-case file.
TEST_F(LinuxFiles, CreateNeverTruncatesAFileThatAppeared) {
  writeFile("rovake00.gam", "already here");
  DosAnswer a = linux.createFile("C:\\ROVAKE00.GAM");
  ASSERT_FALSE(a.failed);
  EXPECT_EQ(readAll(a.value), "already here");
  linux.closeHandle(a.value);
  EXPECT_FALSE(fs::exists("ROVAKE00.GAM"));
  EXPECT_EQ(contentOf("rovake00.gam"), "already here");
}

TEST_F(LinuxFiles, AFolderOrFifoIsAccessDenied) {
  fs::create_directory("ROVAKE00.GAM");
  // A blocking open of a FIFO for reading or writing alone waits for the other end, so the
  // read-only and write-only cases would hang here if it were opened that way.
  ASSERT_EQ(mkfifo("ROVAKE01.GAM", 0644), 0);
  for (const char* path : {"C:\\ROVAKE00.GAM", "C:\\ROVAKE01.GAM"}) {
    for (uint8_t mode : {access::READ_WRITE, access::WRITE_ONLY, access::READ_ONLY}) {
      DosAnswer a = linux.openFile(path, mode);
      EXPECT_TRUE(a.failed) << path << " " << int(mode);
      EXPECT_EQ(a.error, 5) << path << " " << int(mode);
    }
  }
}

TEST_F(LinuxFiles, TransfersAtTheFilePointer) {
  writeFile("ROVAKE00.GAM", std::string(103, 'a'));
  DosAnswer h = linux.openFile("C:\\ROVAKE00.GAM", access::READ_WRITE);
  ASSERT_FALSE(h.failed);
  char bytes[2] = {0, 0};
  // Of 103 bytes, one is left after 102, so asking for two yields 1 and leaves the pointer at 103.
  // It is moved back to 102 before the write, which replaces the last byte and adds one: 104 in
  // all.
  ASSERT_FALSE(linux.movePointer(h.value, 102).failed);
  DosAnswer r = linux.readHandle(h.value, bytes, 2);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.value, 1);  // the end of the file
  EXPECT_EQ(bytes[0], 'a');
  ASSERT_FALSE(linux.movePointer(h.value, 102).failed);
  DosAnswer w = linux.writeHandle(h.value, "EF", 2);
  EXPECT_FALSE(w.failed);
  EXPECT_EQ(w.value, 2);
  EXPECT_FALSE(linux.closeHandle(h.value).failed);
  EXPECT_EQ(contentOf("ROVAKE00.GAM"), std::string(102, 'a') + "EF");
}

TEST_F(LinuxFiles, WritingWithoutWriteAccessIsAccessDenied) {
  writeFile("ROVAKE00.GAM", "keep");
  DosAnswer h = linux.openFile("C:\\ROVAKE00.GAM", access::READ_ONLY);
  ASSERT_FALSE(h.failed);
  DosAnswer w = linux.writeHandle(h.value, "xx", 2);
  EXPECT_TRUE(w.failed);
  EXPECT_EQ(w.error, 5);
  // The error stays available from extendedError after the failed call, and matches the one in the
  // answer.
  EXPECT_EQ(linux.extendedError(), 5);
  linux.closeHandle(h.value);
  EXPECT_EQ(contentOf("ROVAKE00.GAM"), "keep");
}

TEST_F(LinuxFiles, AFullDeviceIsAShortWrite) {
  // Writes to /dev/full fail with ENOSPC. The machine reports that as DOS does, as a success with
  // fewer bytes written, so callers must compare the count.
  fs::create_symlink("/dev/full", "ROVAKE00.GAM");
  DosAnswer h = linux.openFile("C:\\ROVAKE00.GAM", access::READ_WRITE);
  ASSERT_FALSE(h.failed);
  DosAnswer w = linux.writeHandle(h.value, "xx", 2);
  EXPECT_FALSE(w.failed);
  EXPECT_EQ(w.value, 0);
  linux.closeHandle(h.value);
}

TEST_F(LinuxFiles, ClosingAClosedHandleFails) {
  // 999 stands for a handle that is not open; error 6 comes back as an ordinary failure, not a
  // critical error.
  DosAnswer a = linux.closeHandle(999);
  EXPECT_TRUE(a.failed);
  EXPECT_EQ(a.error, 6);
  EXPECT_FALSE(a.critical.happened);
}

// Errors that the table does not name, and EINVAL outside a move, are a general failure.
TEST_F(LinuxFiles, OtherErrorsAreAGeneralFailure) {
  int ends[2];
  // O_NONBLOCK makes reading the empty pipe fail with EAGAIN; without it the read would wait
  // forever, as this process holds the write end. The raw descriptors go straight in as handles.
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  int counter = eventfd(0, 0);
  ASSERT_GE(counter, 0);
  char byte;
  DosAnswer empty = linux.readHandle(ends[0], &byte, 1);     // EAGAIN
  DosAnswer tooShort = linux.readHandle(counter, &byte, 1);  // EINVAL: a count takes 8 bytes
  DosAnswer unseekable = linux.movePointer(ends[0], 0);      // ESPIPE
  for (const DosAnswer& a : {empty, tooShort, unseekable}) {
    EXPECT_TRUE(a.failed);
    EXPECT_EQ(a.error, platform::dos_error::GENERAL_FAILURE);
    EXPECT_FALSE(a.critical.happened);
  }
  close(ends[0]);
  close(ends[1]);
  close(counter);
}

}  // namespace
