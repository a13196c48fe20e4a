// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The file channel against the sim: the order of openBinary's checks, the open sequence
// for every DOS answer, transfers and the file pointer, closes, and hardware failures.
#include "services/file_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/error_report.h"
#include "services/hardware_failure.h"
#include "services/startup.h"
#include "tests/sim/sim_machine.h"
#include "tool/tierfix.h"

namespace {

namespace err = runtime_error;
using platform::DosAnswer;
namespace access = platform::access_mode;

// Scripts the answers DOS gives and watches how the file channel reacts. A test queues DosAnswer
// values on the sim machine, then calls a channel service inside sim::raisedBy, which returns the
// raised error code or 0. The queued answers are used up in order, and once a queue is empty the
// sim lets the call succeed, with handles counting up from 5. Results are read from the sim's
// event log, its recorded paths and modes, and the channel record from openChannel. Channel
// records outlive a single call, so a test begins with a fresh machine.
DosAnswer ok(uint16_t value = 0) {
  DosAnswer a;
  a.value = value;
  return a;
}

// A plain refusal by DOS: the critical part keeps its default, which separates it from the
// hardware failures built by critical().
DosAnswer fails(uint16_t error) {
  DosAnswer a;
  a.failed = true;
  a.error = error;
  return a;
}

// A hardware failure needs both halves, the failed answer and the critical record. The drive flag
// matters for some codes: code 2 is DISK_NOT_READY on a disk drive and DEVICE_TIMEOUT elsewhere.
DosAnswer critical(uint8_t code, bool onDiskDrive = true) {
  DosAnswer a = fails(platform::dos_error::FAIL_ON_CRITICAL_ERROR);
  a.critical = {true, code, onDiskDrive};
  return a;
}

// The length is cut to 16 bits, so names given here must stay below 65536 characters.
TextView viewOf(const std::string& s) {
  return TextView(reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size()));
}

// Compares whole events, number included: "closeHandle 5" does not count "closeHandle 50".
long countOf(const sim::SimMachine& m, const std::string& event) {
  return std::count(m.events.begin(), m.events.end(), event);
}

// Keeps the order of the log, so callers can check sequences across several kinds of call. An
// event that fits two prefixes is listed twice, so pass prefixes that don't overlap.
std::vector<std::string> eventsStartingWith(const sim::SimMachine& m,
                                            const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& e : m.events) {
    for (const std::string& p : prefixes) {
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // prefix test.
      if (e.rfind(p, 0) == 0) out.push_back(e);
    }
  }
  return out;
}

// A fresh sim whose end path leaves the channels alone, so that a test sees what a failing
// service left behind. (After a raise the end path closes every channel still open.)
sim::SimMachine& freshMachine() {
  sim::SimMachine& m = sim::freshMachine();
  // Has to follow sim::freshMachine, which leaves the services marked as ready. With that mark
  // still set, a raise would close the channels before the test could look at them.
  resetStartUpState(false);
  return m;
}

// Returns 0 when the open succeeded, otherwise the code it raised. The raise is caught inside
// raisedBy, so the test goes on and can inspect the state.
uint16_t open(const std::string& name, int16_t channel = 1) {
  return sim::raisedBy([&] { openBinary(viewOf(name), channel); });
}

// --- openBinary: the checks and their order

struct CheckCase {
  const char* name;
  int16_t channel;
  RuntimeError raised;
};

TEST(OpenBinary, ChecksInOrderAndNothingOpenedOnFailure) {
  // Rows with two faults at once show which check wins. "A;B" on -1 reports the channel, but on 0
  // it reports the name, so channel 0 is refused only once the name has passed. The last row has a
  // good name and therefore does report channel 0.
  const CheckCase cases[] = {
      {"A;B", -1, err::BAD_FILE_NAME_OR_NUMBER},  // the channel range comes before the name
      {"A;B", 256, err::BAD_FILE_NAME_OR_NUMBER},
      {"", 1, err::BAD_FILE_NAME_OR_NUMBER},
      {"A;B", 0, err::BAD_FILE_NAME},  // the name comes before channel 0
      {"B:X", 0, err::DEVICE_UNAVAILABLE},
      {"ROVAKE*.GAM", 0, err::BAD_FILE_NAME},
      {"ROVAKE*.GAM", 1, err::BAD_FILE_NAME},
      {"ROVAKE001.GAM", 1, err::BAD_FILE_NAME},
      {"ROVAKE00.GAM", 0, err::BAD_FILE_NAME_OR_NUMBER},
  };
  for (const CheckCase& c : cases) {
    sim::SimMachine& m = freshMachine();
    EXPECT_EQ(open(c.name, c.channel), c.raised) << c.name << " on " << c.channel;
    // No path may have reached the system: a refused name or channel must not leave a new, empty
    // file behind.
    EXPECT_TRUE(m.openedPaths.empty()) << c.name;
    EXPECT_TRUE(m.createdPaths.empty()) << c.name;
    EXPECT_EQ(openChannelCount(), 0) << c.name;
  }
}

// Where names are kept whole, a name that the rules would cut is never opened or created:
// a folder is not found, the file is not found. The channel's own checks come first.
TEST(OpenBinary, CutNameRefusedWhereNamesAreKeptWhole) {
  // The part that is too long decides the error: a folder gives PATH_NOT_FOUND, the last part
  // FILE_NOT_FOUND. A wildcard is still BAD_FILE_NAME, even with an extension that is too long.
  const CheckCase cases[] = {
      {"ROVAKESAVES\\ROVAKE00.GAM", 1, err::PATH_NOT_FOUND},
      {"ROVAKE.BACKUP\\ROVAKE00.GAM", 1, err::PATH_NOT_FOUND},
      {"LONGNAMES", 1, err::FILE_NOT_FOUND},
      {"LONGNAMES", 0, err::BAD_FILE_NAME_OR_NUMBER},
      {"ROVAKE*.GAMES", 1, err::BAD_FILE_NAME},
  };
  for (const CheckCase& c : cases) {
    sim::SimMachine& m = freshMachine();
    // Set after freshMachine, which goes back to the form where long names are cut, as the end of
    // this test relies on.
    m.names = platform::NameForm::keptWhole;
    EXPECT_EQ(open(c.name, c.channel), c.raised) << c.name << " on " << c.channel;
    EXPECT_TRUE(m.openedPaths.empty()) << c.name;
    EXPECT_TRUE(m.createdPaths.empty()) << c.name;
    EXPECT_EQ(openChannelCount(), 0) << c.name;
  }
  // With cutting in force, the first eight characters of ROVAKESAVES become the name and the
  // remaining three the extension, giving ROVAKESA.VES.
  sim::SimMachine& m = freshMachine();
  EXPECT_EQ(open("ROVAKESAVES\\ROVAKE00.GAM"), 0);  // DOS's own rule: the cut name is the one meant
  EXPECT_EQ(m.openedPaths, (std::vector<std::string>{"C:\\ROVAKESA.VES\\ROVAKE00.GAM"}));
}

TEST(OpenBinary, BindsTheChannelToTheFullPath) {
  sim::SimMachine& m = freshMachine();
  m.directory = "SAVES";
  EXPECT_EQ(open("rovake00.gam", 255), 0);
  // The current directory is put in front and the name is raised to upper case. 255 is the highest
  // channel accepted; 256 is refused in the check test.
  EXPECT_EQ(m.openedPaths, (std::vector<std::string>{"C:\\SAVES\\ROVAKE00.GAM"}));
  const FileChannel* ch = openChannel(255);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->systemHandle, 5);
  EXPECT_EQ(ch->nextOffset, 0);
  // Although nextOffset is 0, the pointer is not yet relied on, so the first transfer will move it
  // explicitly.
  EXPECT_FALSE(ch->pointerInSync);
  EXPECT_FALSE(ch->atEndOfFile);
}

TEST(OpenBinary, ChannelAlreadyOpenIsLeftAlone) {
  sim::SimMachine& m = freshMachine();
  ASSERT_EQ(open("A.GAM", 1), 0);
  EXPECT_EQ(open("B.GAM", 1), err::FILE_ALREADY_OPEN);
  // The second open was refused before the system was asked, so there is no spare handle to close
  // and the first one stays in use.
  EXPECT_EQ(m.openedPaths.size(), 1u);
  ASSERT_NE(openChannel(1), nullptr);
  EXPECT_EQ(openChannel(1)->systemHandle, 5);
  EXPECT_EQ(open("A.GAM", 2), 0);  // the same file on a second channel
}

TEST(OpenBinary, WhenTheRecordsRunOutTheHandleIsClosed) {
  sim::SimMachine& m = freshMachine();
  int16_t channel = 1;
  while (open("A.GAM", channel) == 0) ++channel;
  // Channels 1 to 20 take the 20 records and handles 5 to 24. For channel 21 the file is opened as
  // handle 25 before the missing record is noticed, so that handle must be closed again or it
  // would leak.
  EXPECT_EQ(channel, 21);
  EXPECT_EQ(currentErrorCode(), err::OUT_OF_MEMORY);
  EXPECT_EQ(openChannelCount(), 20);
  EXPECT_EQ(openChannel(21), nullptr);
  EXPECT_EQ(countOf(m, "closeHandle " + std::to_string(5 + 20)), 1);
}

// --- the open sequence

struct OpenCase {
  const char* what;
  // Answers for each kind of system call, used in order. An empty list means every such call
  // succeeds.
  std::vector<DosAnswer> opens, creates, closes;
  uint16_t extendedError;
  RuntimeError raised;
  // The access modes expected to be asked for, in order: 2 is read-write, 1 write-only, 0
  // read-only.
  std::vector<uint8_t> modes;
  size_t createCount;
  // Major version in the high byte, minor in the low: 0x0616 is DOS 6.22 and 0x0214 is 2.20.
  uint16_t version = 0x0616;
};

TEST(OpenSequence, EveryAnswer) {
  const DosAnswer denied = fails(5);
  // Error 5 steps down from read-write to write-only to read-only, while 3, 4 or an unlisted
  // answer ends the attempt at once. Error 2 creates the file, closes it and opens it again,
  // starting from the mode that met the error: {2, 1, 1} reopens write-only, not read-write. After
  // a creation, error 3 turns into PATH_FILE_ACCESS_ERROR. Extended errors 32 and 33 change an
  // access error to PERMISSION_DENIED, and a denied create with 82 means TOO_MANY_FILES. DOS 2
  // gives no extended error, so there a denied create is TOO_MANY_FILES without asking.
  const std::vector<OpenCase> cases = {
      {"read-write", {}, {}, {}, 0, 0, {access::READ_WRITE}, 0},
      {"write-only", {denied}, {}, {}, 0, 0, {2, 1}, 0},
      {"read-only", {denied, denied}, {}, {}, 0, 0, {2, 1, 0}, 0},
      {"all denied",
       {denied, denied, denied},
       {},
       {},
       5,
       err::PATH_FILE_ACCESS_ERROR,
       {2, 1, 0},
       0},
      {"all denied, sharing",
       {denied, denied, denied},
       {},
       {},
       32,
       err::PERMISSION_DENIED,
       {2, 1, 0},
       0},
      {"all denied, lock",
       {denied, denied, denied},
       {},
       {},
       33,
       err::PERMISSION_DENIED,
       {2, 1, 0},
       0},
      {"all denied, DOS 2",
       {denied, denied, denied},
       {},
       {},
       32,
       err::PATH_FILE_ACCESS_ERROR,
       {2, 1, 0},
       0,
       0x0214},
      {"path not found", {fails(3)}, {}, {}, 0, err::PATH_NOT_FOUND, {2}, 0},
      {"too many open files", {fails(4)}, {}, {}, 0, err::TOO_MANY_FILES, {2}, 0},
      {"other answer", {fails(12)}, {}, {}, 0, err::PATH_FILE_ACCESS_ERROR, {2}, 0},
      {"too many files on write-only",
       {denied, fails(4)},
       {},
       {},
       0,
       err::TOO_MANY_FILES,
       {2, 1},
       0},
      {"created", {fails(2)}, {}, {}, 0, 0, {2, 2}, 1},
      {"create: no directory entry", {fails(2)}, {denied}, {}, 82, err::TOO_MANY_FILES, {2}, 1},
      {"create: access denied", {fails(2)}, {denied}, {}, 5, err::PATH_FILE_ACCESS_ERROR, {2}, 1},
      {"create: access denied, DOS 2",
       {fails(2)},
       {denied},
       {},
       5,
       err::TOO_MANY_FILES,
       {2},
       1,
       0x0214},
      {"create: file not found", {fails(2)}, {fails(2)}, {}, 0, err::FILE_NOT_FOUND, {2}, 1},
      {"create: path not found",
       {fails(2)},
       {fails(3)},
       {},
       0,
       err::PATH_FILE_ACCESS_ERROR,
       {2},
       1},
      {"create: close refused", {fails(2)}, {}, {fails(6)}, 0, err::PATH_FILE_ACCESS_ERROR, {2}, 1},
      {"create: close refused, sharing",
       {fails(2)},
       {},
       {fails(6)},
       32,
       err::PERMISSION_DENIED,
       {2},
       1},
      {"reopen write-only", {fails(2), denied}, {}, {}, 0, 0, {2, 2, 1}, 1},
      {"reopen denied throughout",
       {fails(2), denied, denied, denied},
       {},
       {},
       0,
       err::PATH_FILE_ACCESS_ERROR,
       {2, 2, 1, 0},
       1},
      {"reopen: file not found", {fails(2), fails(2)}, {}, {}, 0, err::FILE_NOT_FOUND, {2, 2}, 1},
      {"reopen: path not found",
       {fails(2), fails(3)},
       {},
       {},
       0,
       err::PATH_FILE_ACCESS_ERROR,
       {2, 2},
       1},
      {"write-only, then created", {denied, fails(2)}, {}, {}, 0, 0, {2, 1, 1}, 1},
      // The file went missing once only read-only access was left, and the one created
      // cannot be opened either.
      {"read-only, then created, reopen denied",
       {denied, denied, fails(2), denied},
       {},
       {},
       0,
       75,
       {2, 1, 0, 0},
       1},
  };
  for (const OpenCase& c : cases) {
    sim::SimMachine& m = freshMachine();
    m.version = c.version;
    m.openAnswers = c.opens;
    m.createAnswers = c.creates;
    m.closeAnswers = c.closes;
    m.extendedErrorCode = c.extendedError;
    EXPECT_EQ(open("ROVAKE00.GAM"), c.raised) << c.what;
    EXPECT_EQ(m.openedModes, c.modes) << c.what;
    EXPECT_EQ(m.createdPaths.size(), c.createCount) << c.what;
    // The channel is bound exactly when nothing was raised; a half-finished open must leave no
    // record.
    EXPECT_EQ(openChannel(1) != nullptr, c.raised == 0) << c.what;
    // The extended error call exists only from DOS 3.0 on, so it must not be made on older
    // versions.
    if (c.version < 0x0300) { EXPECT_EQ(m.extendedErrorCalls, 0) << c.what; }
  }
}

TEST(OpenSequence, ACreatedFileIsClosedAndOpenedAgain) {
  sim::SimMachine& m = freshMachine();
  m.openAnswers = {fails(2)};
  ASSERT_EQ(open("ROVAKE00.GAM"), 0);
  // The handle from the creation is given up before the second open, so the channel ends up with
  // handle 6 and not 5.
  EXPECT_EQ(eventsStartingWith(m, {"openFile", "createFile", "closeHandle"}),
            (std::vector<std::string>{"openFile 2", "createFile", "closeHandle 5", "openFile 2"}));
  EXPECT_EQ(m.createdPaths, (std::vector<std::string>{"C:\\ROVAKE00.GAM"}));
  EXPECT_EQ(openChannel(1)->systemHandle, 6);
}

// --- hardware failures

struct FailureCase {
  uint8_t code;
  bool onDiskDrive;
  uint16_t extendedError;
  RuntimeError raised;
};

TEST(HardwareFailure, Table) {
  // The sharing errors 32 and 33 win over the failure code: code 2 on a disk is DISK_NOT_READY
  // with 21 but PERMISSION_DENIED with 32. Otherwise the code decides, and for 2 and 7 the drive
  // flag does as well.
  const FailureCase cases[] = {
      {0, true, 19, err::PERMISSION_DENIED}, {1, true, 20, err::DEVICE_UNAVAILABLE},
      {9, false, 28, err::OUT_OF_PAPER},     {10, false, 29, err::DEVICE_FAULT},
      {2, true, 21, err::DISK_NOT_READY},    {2, false, 21, err::DEVICE_TIMEOUT},
      {7, true, 26, err::DISK_MEDIA_ERROR},  {7, false, 26, err::DEVICE_IO_ERROR},
      {12, true, 31, err::DEVICE_IO_ERROR},  {3, true, 22, err::DEVICE_IO_ERROR},
      {2, true, 32, err::PERMISSION_DENIED}, {12, false, 33, err::PERMISSION_DENIED},
  };
  for (const FailureCase& c : cases) {
    platform::CriticalError e{true, c.code, c.onDiskDrive};
    EXPECT_EQ(hardwareFailureError(e, c.extendedError), c.raised)
        << "code " << int(c.code) << (c.onDiskDrive ? " disk" : " device") << " extended "
        << c.extendedError;
  }
}

TEST(HardwareFailure, WriteProtectedResetsTheDiskBuffersFirst) {
  sim::SimMachine& m = freshMachine();
  m.openAnswers = {critical(0)};
  m.extendedErrorCode = 19;
  EXPECT_EQ(open("ROVAKE00.GAM"), err::PERMISSION_DENIED);
  EXPECT_EQ(countOf(m, "resetDiskBuffers"), 1);
  EXPECT_EQ(m.openedModes.size(), 1u);  // the step is abandoned, no lesser access tried

  sim::SimMachine& shared = freshMachine();
  shared.openAnswers = {critical(0)};
  // The failure code is again 0, but 32 is judged first. The raised error is the same, so only the
  // missing buffer reset shows that the other path was taken.
  shared.extendedErrorCode = 32;
  EXPECT_EQ(open("ROVAKE00.GAM"), err::PERMISSION_DENIED);
  EXPECT_EQ(countOf(shared, "resetDiskBuffers"), 0);
}

TEST(HardwareFailure, AnIgnoredFailureOnOldDosStillRaises) {
  sim::SimMachine& m = freshMachine();
  m.version = 0x0214;
  // The answer claims success and carries a handle, while the critical record says the hardware
  // failed. The channel must look at that record before it believes the success, or it would bind
  // a handle from a failed call.
  DosAnswer ignored = ok(5);
  ignored.critical = {true, 2, true};
  m.openAnswers = {ignored};
  EXPECT_EQ(open("ROVAKE00.GAM"), err::DISK_NOT_READY);
  EXPECT_EQ(m.extendedErrorCalls, 0);
  EXPECT_EQ(openChannelCount(), 0);
}

TEST(HardwareFailure, InEveryCallOfTheChannel) {
  using Queue = std::vector<DosAnswer> sim::SimMachine::*;
  // Holds a pointer to a member, so one loop body can put the same failure into a different answer
  // queue each time.
  struct Where {
    const char* what;
    Queue queue;
  };
  // openBinary also asks for the free space and the current directory, and a failure in either
  // must stop it just as one in the open does. 71 is DISK_NOT_READY, from code 2 on a disk drive.
  for (Where w : {Where{"free space", &sim::SimMachine::freeSpaceAnswers},
                  Where{"directory", &sim::SimMachine::directoryAnswers},
                  Where{"open", &sim::SimMachine::openAnswers}}) {
    sim::SimMachine& m = freshMachine();
    (m.*w.queue) = {critical(2)};
    EXPECT_EQ(open("ROVAKE00.GAM"), 71) << w.what;
    EXPECT_EQ(openChannelCount(), 0) << w.what;
  }
  for (Where w :
       {Where{"move", &sim::SimMachine::moveAnswers}, Where{"read", &sim::SimMachine::readAnswers},
        Where{"write", &sim::SimMachine::writeAnswers}}) {
    sim::SimMachine& m = freshMachine();
    // The file is opened before the failure is queued, so that the failure meets the transfer and
    // not the open.
    ASSERT_EQ(open("ROVAKE00.GAM"), 0);
    (m.*w.queue) = {critical(2, false)};
    int16_t word = 0;
    // Only the write row calls writeAt. The move row goes through readAt, which moves the pointer
    // first.
    bool write = w.queue == &sim::SimMachine::writeAnswers;
    EXPECT_EQ(sim::raisedBy([&] {
                if (write) writeAt(1, LEVEL_POSITION, &word, 2);
                else readAt(1, LEVEL_POSITION, &word, 2);
              }),
              err::DEVICE_TIMEOUT)
        << w.what;
    EXPECT_NE(openChannel(1), nullptr) << w.what;  // a transfer's channel stays bound
  }
}

TEST(HardwareFailure, WhileClosingTheCreatedFileItIsClosedAgain) {
  sim::SimMachine& m = freshMachine();
  m.openAnswers = {fails(2)};
  m.closeAnswers = {critical(12)};
  EXPECT_EQ(open("ROVAKE00.GAM"), err::DEVICE_IO_ERROR);
  // The first close is the step that failed, the second is the cleanup before the raise. Without
  // the second the handle could stay open in the system.
  EXPECT_EQ(countOf(m, "closeHandle 5"), 2);
  EXPECT_EQ(openChannelCount(), 0);
}

TEST(HardwareFailure, WhileClosingAChannelItIsUnboundAndClosedAgain) {
  sim::SimMachine& m = freshMachine();
  ASSERT_EQ(open("ROVAKE00.GAM"), 0);
  // Code 0 gives PERMISSION_DENIED. The record must be gone by the time of the raise, even though
  // the first close did not succeed.
  m.closeAnswers = {critical(0)};
  EXPECT_EQ(sim::raisedBy([] { closeChannel(1); }), err::PERMISSION_DENIED);
  EXPECT_EQ(countOf(m, "closeHandle 5"), 2);
  EXPECT_EQ(openChannel(1), nullptr);
}

// --- transfers

// A 200-byte save file holding level 3, open on channel 1 with handle 5.
sim::SimMachine& machineWithSaveFile(uint16_t version = 0x0616) {
  sim::SimMachine& m = freshMachine();
  m.version = version;
  m.file.assign(200, 0x30);
  // Low byte first: offsets 102 and 103 hold the level word, which the services address as
  // position 103.
  m.file[102] = 3;
  m.file[103] = 0;
  // EXPECT and not ASSERT, because ASSERT macros work only in functions that return void.
  EXPECT_EQ(open("ROVAKE00.GAM"), 0);
  return m;
}

// Gives each transfer test an open save file on channel 1. moves() filters the log down to pointer
// moves, the visible sign of whether the channel trusted its own idea of where the pointer stands.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override { m = &machineWithSaveFile(); }
  std::vector<std::string> moves() const { return eventsStartingWith(*m, {"movePointer"}); }
  sim::SimMachine* m = nullptr;
};

// Positions count from 1 and file offsets from 0, so position 103 is offset 102. Two bytes later
// the pointer stands at 104, which is position 105, and the next transfer needs no move. Five
// transfers thus make three moves, and changing from reading to writing does not cost one by
// itself.
TEST_F(Transfer, ThePointerMovesOnlyWhenItDoesNotStandThere) {
  uint8_t bytes[2];
  EXPECT_EQ(sim::raisedBy([&] {
              readAt(1, 103, bytes, 2);   // moves to 102
              readAt(1, 105, bytes, 2);   // continues where the last ended
              writeAt(1, 103, bytes, 2);  // moves back
              writeAt(1, 105, bytes, 2);  // continues
              readAt(1, 1, bytes, 1);
            }),
            0);
  EXPECT_EQ(moves(),
            (std::vector<std::string>{"movePointer 102", "movePointer 102", "movePointer 0"}));
  EXPECT_EQ(openChannel(1)->nextOffset, 1);
  EXPECT_TRUE(openChannel(1)->pointerInSync);
}

TEST_F(Transfer, AfterAFailedTransferThePointerIsMovedAgain) {
  uint8_t bytes[2];
  ASSERT_EQ(sim::raisedBy([&] { readAt(1, 103, bytes, 2); }), 0);
  // After a refused write the place of the system's pointer is no longer known. The channel drops
  // pointerInSync, so the read at 105 moves to 104 although the last good transfer ended there.
  m->writeAnswers = {fails(5)};
  EXPECT_EQ(sim::raisedBy([&] { writeAt(1, 105, bytes, 2); }), err::PATH_FILE_ACCESS_ERROR);
  const FileChannel* ch = openChannel(1);
  ASSERT_NE(ch, nullptr);
  EXPECT_FALSE(ch->pointerInSync);
  EXPECT_EQ(sim::raisedBy([&] { readAt(1, 105, bytes, 2); }), 0);
  EXPECT_EQ(moves(), (std::vector<std::string>{"movePointer 102", "movePointer 104"}));
}

TEST_F(Transfer, BadPositionsAndChannels) {
  uint8_t bytes[2];
  EXPECT_EQ(sim::raisedBy([&] { readAt(1, 0, bytes, 2); }), err::BAD_RECORD_NUMBER);
  EXPECT_EQ(sim::raisedBy([&] { writeAt(9, 0, bytes, 2); }),
            err::BAD_RECORD_NUMBER);  // before the channel is looked up
  EXPECT_EQ(sim::raisedBy([&] { readAt(1, -5, bytes, 2); }), err::BAD_RECORD_NUMBER);
  EXPECT_EQ(sim::raisedBy([&] { readAt(2, 1, bytes, 2); }), err::BAD_FILE_NAME_OR_NUMBER);
  EXPECT_EQ(sim::raisedBy([&] { writeAt(0, 1, bytes, 2); }), err::BAD_FILE_NAME_OR_NUMBER);
  // A move refused by the system is reported with the same error as a position below 1, and the
  // channel stays open.
  m->moveAnswers = {fails(1)};
  EXPECT_EQ(sim::raisedBy([&] { readAt(1, 103, bytes, 2); }), err::BAD_RECORD_NUMBER);
  EXPECT_NE(openChannel(1), nullptr);
  EXPECT_EQ(m->file[102], 3);
}

// Position 2147483647 is offset 2147483646, so one byte ends exactly at the largest 32-bit signed
// value. Two bytes there would end one past it and must be refused before nextOffset overflows.
// Starting one position lower, two bytes fit again.
TEST_F(Transfer, NextOffsetStopsAtTheLargestPosition) {
  uint8_t bytes[2];
  m->transfersMoveNoBytes = true;
  EXPECT_EQ(sim::raisedBy([&] { writeAt(1, 2147483647, bytes, 1); }), 0);
  EXPECT_EQ(openChannel(1)->nextOffset, 2147483647);
  EXPECT_EQ(sim::raisedBy([&] { writeAt(1, 2147483647, bytes, 2); }), err::BAD_RECORD_NUMBER);
  EXPECT_EQ(sim::raisedBy([&] { readAt(1, 2147483646, bytes, 2); }), 0);
}

TEST_F(Transfer, AShortReadIsFilledWithZeros) {
  struct ShortCase {
    size_t fileSize;
    uint8_t low, high;
    int32_t nextOffset;
  };
  // nextOffset is 102 plus the bytes really read. With 103 bytes in the file only the low byte
  // arrives, the high one is set to zero and nextOffset is 103. An empty file delivers nothing and
  // leaves it at 102. A short read raises no error and shows only in atEndOfFile.
  for (ShortCase c : {ShortCase{104, 3, 0, 104}, ShortCase{103, 3, 0, 103},
                      ShortCase{102, 0, 0, 102}, ShortCase{0, 0, 0, 102}}) {
    m->file.resize(c.fileSize);
    // Filled with a nonzero value, so that zeros found afterwards must have been written by
    // readAt.
    uint8_t bytes[2] = {0xAA, 0xAA};
    ASSERT_EQ(sim::raisedBy([&] { readAt(1, 103, bytes, 2); }), 0);
    EXPECT_EQ(bytes[0], c.low) << c.fileSize;
    EXPECT_EQ(bytes[1], c.high) << c.fileSize;
    EXPECT_EQ(openChannel(1)->nextOffset, c.nextOffset) << c.fileSize;
    EXPECT_EQ(openChannel(1)->atEndOfFile, c.fileSize < 104) << c.fileSize;
  }
}

TEST(Transfers, RefusedTransfersKeepTheChannel) {
  struct RefusalCase {
    bool write;
    uint16_t extendedError;
    uint16_t version;
    RuntimeError raised;
  };
  // The same write with extended error 32 is PERMISSION_DENIED on 3.0 but PATH_FILE_ACCESS_ERROR
  // on 2.20, where the extended error cannot be asked for.
  for (RefusalCase c : {RefusalCase{false, 5, 0x0616, err::PATH_FILE_ACCESS_ERROR},
                        RefusalCase{false, 33, 0x0616, err::PERMISSION_DENIED},
                        RefusalCase{true, 32, 0x0616, err::PERMISSION_DENIED},
                        RefusalCase{true, 32, 0x0300, err::PERMISSION_DENIED},
                        RefusalCase{true, 32, 0x0214, err::PATH_FILE_ACCESS_ERROR}}) {
    sim::SimMachine& m = machineWithSaveFile(c.version);
    m.extendedErrorCode = c.extendedError;
    (c.write ? m.writeAnswers : m.readAnswers) = {fails(5)};
    uint8_t bytes[2] = {9, 9};
    uint16_t raised = sim::raisedBy([&] {
      if (c.write) writeAt(1, 103, bytes, 2);
      else readAt(1, 103, bytes, 2);
    });
    EXPECT_EQ(raised, c.raised) << c.write << " " << c.extendedError << " " << c.version;
    EXPECT_NE(openChannel(1), nullptr);
    EXPECT_EQ(m.file[102], 3);
  }
}

TEST(Transfers, AFullDiskClosesTheChannelThenRaises) {
  for (uint16_t stored : {0, 1}) {
    sim::SimMachine& m = machineWithSaveFile();
    // DOS reports a full disk as a successful write that stored fewer bytes than asked, here 0 or
    // 1 of 2. The count has to be compared, since the answer is not marked as failed.
    m.writeAnswers = {ok(stored)};
    int16_t word = 69;
    EXPECT_EQ(sim::raisedBy([&] { writeAt(1, 103, &word, 2); }), err::DISK_FULL);
    EXPECT_EQ(openChannel(1), nullptr);
    EXPECT_EQ(countOf(m, "closeHandle 5"), 1);
  }
}

TEST_F(Transfer, ANoByteWriteAsksTheSystemForNothing) {
  uint8_t bytes[1] = {0};
  // In DOS a write of zero bytes sets the file's length to the pointer. Passed on, this one would
  // cut the 200-byte file to 49 bytes, so writeAt must leave the call out.
  EXPECT_EQ(sim::raisedBy([&] { writeAt(1, 50, bytes, 0); }), 0);
  EXPECT_EQ(countOf(*m, "writeHandle 0"), 0);
  EXPECT_EQ(m->file.size(), 200u);
}

// --- closes

TEST(CloseChannel, NotOpenDoesNothing) {
  sim::SimMachine& m = freshMachine();
  EXPECT_EQ(sim::raisedBy([] { closeChannel(1); }), 0);
  // Even a channel number out of range is ignored here, whereas a transfer on a channel that is
  // not open raises.
  EXPECT_EQ(sim::raisedBy([] { closeChannel(-3); }), 0);
  EXPECT_EQ(countOf(m, "closeHandle 5"), 0);
}

TEST(CloseChannel, ARefusedCloseUnbindsFirst) {
  for (uint16_t extended : {5, 33}) {
    sim::SimMachine& m = freshMachine();
    ASSERT_EQ(open("ROVAKE00.GAM"), 0);
    // The system refuses the close, yet the channel must be free afterwards; the extended error
    // only decides which error is raised.
    m.closeAnswers = {fails(6)};
    m.extendedErrorCode = extended;
    EXPECT_EQ(sim::raisedBy([] { closeChannel(1); }),
              extended == 33 ? err::PERMISSION_DENIED : err::PATH_FILE_ACCESS_ERROR);
    EXPECT_EQ(openChannel(1), nullptr);
  }
}

TEST(CloseAllChannels, ClosesInOpeningOrderAndGoesOnAfterAFailure) {
  sim::SimMachine& m = freshMachine();
  for (int16_t channel : {7, 3, 9}) ASSERT_EQ(open("ROVAKE00.GAM", channel), 0);
  // Channels 7, 3 and 9 hold handles 5, 6 and 7. The second close fails, and its raise ends the
  // first run with channel 3 already unbound and only 9 left. The second run closes 9 without
  // touching handles 5 and 6 again.
  m.closeAnswers = {ok(), fails(6)};
  EXPECT_EQ(sim::raisedBy([] { closeAllChannels(); }), err::PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(openChannelCount(), 1);
  EXPECT_NE(openChannel(9), nullptr);
  EXPECT_EQ(sim::raisedBy([] { closeAllChannels(); }), 0);
  EXPECT_EQ(openChannelCount(), 0);
  EXPECT_EQ(eventsStartingWith(m, {"closeHandle"}),
            (std::vector<std::string>{"closeHandle 5", "closeHandle 6", "closeHandle 7"}));
}

TEST(CloseAllChannels, TheEndAfterARaiseClosesWhatIsStillOpen) {
  sim::SimMachine& m = sim::freshMachine();  // services ready: the end path runs in full
  ASSERT_EQ(open("A.GAM", 1), 0);
  ASSERT_EQ(open("B.GAM", 2), 0);
  m.writeAnswers = {fails(5)};
  uint8_t bytes[2] = {};
  // The failed write on channel 2 leaves both channels open, and it is the end path that closes
  // them, in opening order. The code returned is still that of the write.
  EXPECT_EQ(sim::raisedBy([&] { writeAt(2, 1, bytes, 2); }), err::PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(openChannelCount(), 0);
  EXPECT_EQ(eventsStartingWith(m, {"closeHandle"}),
            (std::vector<std::string>{"closeHandle 5", "closeHandle 6"}));
}

// --- the level patch over the channel

TEST(LevelPatch, ReadsWritesAndReadsBackTheLevelWord) {
  sim::SimMachine& m = freshMachine();
  m.file.assign(200, 0x30);
  m.file[102] = 3;
  m.file[103] = 0;
  std::vector<uint8_t> expected = m.file;
  // Only the low byte changes, because 69 fits in one byte and the high byte at 103 stays 0.
  // Comparing the whole file later also catches a write to the wrong place.
  expected[102] = 69;
  // patchLevel ends the program itself. If it returned normally, the status would stay -2 and the
  // check for 0 would fail.
  int status = -2;
  try {
    ToolVariables v;
    v.fileName = Text(TextView("ROVAKE00.GAM"));
    v.requestedLevel = 69;
    patchLevel(v);
  } catch (const sim::ProgramEnd& end) { status = end.status; }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.file, expected);
  EXPECT_EQ(m.handleOutput,
            "Level was    :  3 \r\n\r\nLevel is now :  69 \r\n 69 \r\n\r\nReady.\r\n\r\n");
  // Each two-byte transfer leaves the pointer at 104, so the write and the read-back both have to
  // move to 102 again. The read-back comes before the close, on the same handle.
  EXPECT_EQ(eventsStartingWith(m, {"movePointer", "readHandle", "writeHandle", "closeHandle"}),
            (std::vector<std::string>{"movePointer 102", "readHandle 2", "movePointer 102",
                                      "writeHandle 2", "movePointer 102", "readHandle 2",
                                      "closeHandle 5"}));
}

}  // namespace
