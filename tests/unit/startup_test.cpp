// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "services/console.h"
#include "services/error_report.h"
#include "services/file_channel.h"
#include "tests/sim/sim_machine.h"

namespace {

using namespace std::string_literals;

// Runs the whole of start-up and program end on a simulated machine and checks the order of the
// steps, what is printed and the exit status. A test calls beforeStartUp to get a machine, sets
// its answers, then hands run a small tool entry, and the simulated end of the program comes back
// as an exception that run turns into an Outcome. Entries take no arguments, so they share the
// machine and what they observe through file-level variables. The recorded events are filtered by
// steps, or by endSteps for the part after start-up, before they are compared.
constexpr uint16_t CONSOLE = 0x80 | 0x01 | 0x02;
constexpr uint16_t DISK_FILE = 0x0000;
// Has the device bit 0x80 like the console but neither of the bits 0x01 and 0x02, so it shows that
// being a device is not enough for the key prompt.
constexpr uint16_t NUL_DEVICE = 0x80 | 0x04;
// Begins with its own line end. After a run-time error report, which already ends its line, that
// makes an empty line; after a start-up message, which does not, the prompt just starts on the
// next line.
const char* const PROMPT = "\r\nHit any key to return to system\r\n";

// Set by beforeStartUp and read by run and normalEnd, so beforeStartUp has to come before every
// run; until the first call it is null.
sim::SimMachine* simInUse = nullptr;
// Starts as neither 0 nor 1, so a run that never reached normalEnd cannot pass for one that saw a
// real setting.
uint8_t breakSettingDuringRun = 0xEE;
// Keeps its value from one run to the next, so a test that reads it sets it to false first.
bool readyDuringRun = false;

// The status stays -2 when startUp comes back without ending the program, which differs from the
// -1, 0 and 255 that the tests expect.
struct Outcome {
  int status = -2;
  std::string direct;  // direct console output
  std::string handle;  // ordinary writes to handle 1
  std::vector<std::string> events;
};

// Returns the machine by reference so that a test can change its answers before start-up asks for
// them. Tests with several cases call it once per case.
sim::SimMachine& beforeStartUp() {
  simInUse = &sim::machineBeforeStartUp();
  return *simInUse;
}

// Catches only ProgramEnd; any other exception goes on to the test framework. The output and
// events are copied after the catch, so they include the steps of the end itself.
Outcome run(ToolEntry entry) {
  Outcome r;
  try {
    startUp(entry);
  } catch (const sim::ProgramEnd& end) { r.status = end.status; }
  r.direct = simInUse->directOutput;
  r.handle = simInUse->handleOutput;
  r.events = simInUse->events;
  return r;
}

// Samples the state while the tool runs, because endProgram puts the break setting back: a setting
// found as 1 is 0 here and 1 again after the run.
void normalEnd() {
  readyDuringRun = servicesReady();
  breakSettingDuringRun = simInUse->breakSetting;
  endProgram();
}

void overflowInTool() { raiseRuntimeError(runtime_error::OVERFLOW); }
// Leaves the channel open when it raises, so closing the file falls to the end of the program.
void overflowWithFileOpen() {
  openBinary("ROVAKE00.GAM", 1);
  raiseRuntimeError(runtime_error::OVERFLOW);
}
void arenaErrorInTool() { raiseRuntimeError(runtime_error::DOS_MEMORY_ARENA_ERROR); }
void printThenEnd() {
  printLine("T");
  endProgram();
}

// The events of the start-up steps and of the end, leaving out the console's own.
std::vector<std::string> steps(const std::vector<std::string>& events) {
  // Matches whole strings, arguments included: "terminate 255" is kept, but an event with an
  // argument not listed here is dropped without notice. A new step, or a new argument of an old
  // one, must be added here before a test can see it.
  static const std::set<std::string> known = {"dosVersion",
                                              "trimMemoryBlock",
                                              "saveDivideTrap",
                                              "setUpFloatingPoint 87",
                                              "setUpFloatingPoint software",
                                              "installBreakHandler",
                                              "takeOverTraps",
                                              "videoMode",
                                              "growMemoryBlock",
                                              "stackHasRoom 2048",
                                              "stackHasRoom 1536",
                                              "deviceInfo 1",
                                              "deviceInfo 0",
                                              "breakChecking",
                                              "setBreakChecking 0",
                                              "setBreakChecking 1",
                                              "resetFloatingPoint",
                                              "busyPause",
                                              "flushAndReadKey",
                                              "flushKeyboard",
                                              "giveBackTraps",
                                              "giveBackFloatingPoint",
                                              "terminate 0",
                                              "terminate 255",
                                              "terminateOldStyle",
                                              "closeHandle 5"};
  std::vector<std::string> s;
  for (const std::string& e : events) {
    // Order and repeats are kept, so a step done twice shows up twice in the comparison.
    if (known.count(e)) s.push_back(e);
  }
  return s;
}

// The steps after the last one of start-up: the end.
std::vector<std::string> endSteps(const std::vector<std::string>& events) {
  std::vector<std::string> s = steps(events);
  // The check for 1536 bytes is the last step before the tool runs, so the result also holds what
  // the tool itself causes, such as the version query of a file open. If start-up never got that
  // far the list is empty and does not match any expected end.
  auto last = std::find(s.begin(), s.end(), "stackHasRoom 1536");
  return last == s.end() ? std::vector<std::string>{} : std::vector<std::string>(last + 1, s.end());
}

TEST(StartUp, StepsInOrderThenNormalEnd) {
  // Found as 1, the setting must be switched to 0 for the run and back to 1, so both changes
  // appear in the events.
  beforeStartUp().breakSetting = 1;
  readyDuringRun = false;
  Outcome r = run(normalEnd);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(readyDuringRun);
  EXPECT_EQ(breakSettingDuringRun, 0);
  // The end undoes start-up in reverse: break setting, then traps, then floating point, which were
  // set up in the order floating point, traps, break setting.
  const std::vector<std::string> expected = {"dosVersion",
                                             "trimMemoryBlock",
                                             "saveDivideTrap",
                                             "setUpFloatingPoint software",
                                             "installBreakHandler",
                                             "takeOverTraps",
                                             "videoMode",
                                             "growMemoryBlock",
                                             "stackHasRoom 2048",
                                             "deviceInfo 1",
                                             "breakChecking",
                                             "setBreakChecking 0",
                                             "resetFloatingPoint",
                                             "stackHasRoom 1536",
                                             "setBreakChecking 1",
                                             "giveBackTraps",
                                             "giveBackFloatingPoint",
                                             "terminate 0"};
  EXPECT_EQ(steps(r.events), expected);
  EXPECT_EQ(r.direct, "");
  EXPECT_EQ(currentErrorCode(), 0);
}

TEST(StartUp, TrapHandlersRaiseRuntimeErrors) {
  sim::SimMachine& m = beforeStartUp();
  run(normalEnd);
  // Read after the run has ended, so this relies on the simulated machine keeping the handlers it
  // was given even after the traps are given back.
  EXPECT_EQ(m.trapHandler, &raiseForTrap);
  EXPECT_EQ(m.fpuFaultHandler, &raiseForTrap);
}

TEST(StartUp, DosVersion) {
  struct Case {
    uint16_t version;
    int status;
    const char* direct;
  };
  // The high byte is the major version and the low byte the minor one in binary, so 2.10 is 0x020A
  // and 0x0209 is 2.09, the last one refused. Below 2.00 the program ends without a message and
  // with status -1 in place of 255.
  const Case cases[] = {
      {0x0000, -1, ""},
      {0x01FF, -1, ""},
      {0x0200, 255, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"},
      {0x0209, 255, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"},
      {0x020A, 0, ""},
      {0x0500, 0, ""},
  };
  for (const Case& c : cases) {
    beforeStartUp().version = c.version;
    Outcome r = run(normalEnd);
    EXPECT_EQ(r.status, c.status) << std::hex << c.version;
    EXPECT_EQ(r.direct, c.direct) << std::hex << c.version;
    EXPECT_EQ(r.handle, "") << std::hex << c.version;
    // Counts the unfiltered events, so even one that steps would drop makes this fail.
    if (c.status != 0) {
      // Nothing was taken over yet, so nothing is given back.
      EXPECT_EQ(r.events.size(), 2u) << std::hex << c.version;
    }
  }
}

TEST(StartUp, CoprocessorSwitch) {
  struct Case {
    std::string environment;
    uint16_t equipment;
    bool coprocessor;
    const char* written;  // before the tool's first line
  };
  // Bit 0x0002 of the equipment word reports a coprocessor, and an NO87 entry overrules it. The
  // text after the equals sign is printed without its leading blanks but with its trailing ones;
  // with no text left nothing is printed, yet the switch still works. The s suffix keeps the zeros
  // inside the block, where a plain C string would stop at the first.
  const Case cases[] = {
      {""s, 0x0002, true, ""},
      {""s, 0x0000, false, ""},
      {"PATH=C:\\\0NO87=Coprocessor off\0"s, 0x0002, false, "Coprocessor off\r\n"},
      {"NO87=   spaced  \0"s, 0x0002, false, "spaced  \r\n"},
      {"NO87=\0"s, 0x0002, false, ""},
      {"NO87=   \0"s, 0x0000, false, ""},
      // Only an entry that begins with the exact upper-case name counts.
      {"no87=x\0"s, 0x0002, true, ""},
      {"XNO87=x\0"s, 0x0002, true, ""},
      {"NO87\0"s, 0x0002, true, ""},
      // The whole block is searched, however long the entries before it.
      {"PATH=" + std::string(4000, 'P') + "\0NO87=far\0"s, 0x0002, false, "far\r\n"},
  };
  for (const Case& c : cases) {
    sim::SimMachine& m = beforeStartUp();
    m.environmentEntries = c.environment;
    m.deviceInfoOf[1] = DISK_FILE;  // the tool's line follows on standard output
    m.equipment = c.equipment;
    Outcome r = run(printThenEnd);
    EXPECT_EQ(m.coprocessorUsed, c.coprocessor) << c.environment;
    // The switch's text and the tool's line go to the same handle, so one comparison also proves
    // that the text comes first.
    EXPECT_EQ(r.handle, std::string(c.written) + "T\r\n") << c.environment;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ProgramEnd, KeyPromptOnlyAfterAnErrorWithBothHandlesTheConsole) {
  struct Case {
    uint16_t output, input;
    bool prompt;
  };
  // The last case splits the console bits, 0x01 on output and 0x02 on input: either bit next to
  // 0x80 makes a handle the console.
  const Case cases[] = {
      {CONSOLE, CONSOLE, true},         {DISK_FILE, CONSOLE, false},  {CONSOLE, DISK_FILE, false},
      {NUL_DEVICE, CONSOLE, false},     {CONSOLE, NUL_DEVICE, false}, {DISK_FILE, DISK_FILE, false},
      {0x80 | 0x01, 0x80 | 0x02, true},
  };
  const std::string report = "\r\nOverflow in module TIERFIX  at address ";
  for (const Case& c : cases) {
    sim::SimMachine& m = beforeStartUp();
    m.deviceInfoOf[1] = c.output;
    m.deviceInfoOf[0] = c.input;
    Outcome r = run(overflowInTool);
    EXPECT_EQ(r.status, 255);
    ASSERT_EQ(r.direct.substr(0, report.size()), report);
    // The address depends on the build, so its nine characters, four digits, a colon and four
    // digits, are skipped and not compared.
    std::string afterLocation = r.direct.substr(report.size() + 9);  // "XXXX:XXXX"
    std::vector<std::string> end = {"resetFloatingPoint", "setBreakChecking 1", "giveBackTraps",
                                    "giveBackFloatingPoint", "terminate 255"};
    // Standard input is asked only where output is the console.
    if ((c.output & 0x80) != 0 && (c.output & 0x03) != 0)
      end.insert(end.begin() + 1, "deviceInfo 0");
    if (c.prompt) {
      EXPECT_EQ(afterLocation, std::string("\r\n") + PROMPT);
      // Position 2 is right because every case with a prompt has the console as output, so
      // "deviceInfo 0" was already inserted at position 1. The order becomes resetFloatingPoint,
      // deviceInfo 0, the three key steps, then setBreakChecking 1.
      end.insert(end.begin() + 2, {"busyPause", "flushAndReadKey", "flushKeyboard"});
    } else {
      EXPECT_EQ(afterLocation, "\r\n") << c.output << " " << c.input;
    }
    EXPECT_EQ(endSteps(r.events), end) << c.output << " " << c.input;
  }
  // A normal end never waits.
  beforeStartUp();
  Outcome r = run(normalEnd);
  EXPECT_EQ(r.direct, "");
  const std::vector<std::string> end = {"setBreakChecking 1", "giveBackTraps",
                                        "giveBackFloatingPoint", "terminate 0"};
  EXPECT_EQ(endSteps(r.events), end);
}

// The file is closed before the program waits for the key.
TEST(ProgramEnd, ChannelsClosedBeforeTheKeyPrompt) {
  beforeStartUp();
  Outcome r = run(overflowWithFileOpen);
  EXPECT_EQ(r.status, 255);
  // The open asks for the DOS version; the raise resets the floating point, then the end.
  const std::vector<std::string> end = {
      "dosVersion",    "resetFloatingPoint",    "closeHandle 5", "deviceInfo 0",
      "busyPause",     "flushAndReadKey",       "flushKeyboard", "setBreakChecking 1",
      "giveBackTraps", "giveBackFloatingPoint", "terminate 255"};
  // Handle 5 is the first one free after the five standard DOS handles, 0 to 4.
  EXPECT_EQ(endSteps(r.events), end);
}

TEST(ProgramEnd, BreakSettingPutBackAndTrapsGivenBack) {
  // Both settings are tried because the run itself always works with 0: found as 0, the setting is
  // still written back, and found as 1 it really changes.
  for (uint8_t found : {0, 1}) {
    for (ToolEntry entry : {normalEnd, overflowInTool}) {
      sim::SimMachine& m = beforeStartUp();
      m.breakSetting = found;
      // Output to a file keeps the console question and the key prompt out of the expected steps.
      m.deviceInfoOf[1] = DISK_FILE;
      Outcome r = run(entry);
      EXPECT_EQ(m.breakSetting, found);
      std::vector<std::string> expected = {"setBreakChecking " + std::to_string(found),
                                           "giveBackTraps", "giveBackFloatingPoint", "terminate 0"};
      // The error path differs from the normal one only at its two ends: a floating-point reset in
      // front and status 255 at the back.
      if (r.status == 255) {
        expected.insert(expected.begin(), "resetFloatingPoint");
        expected.back() = "terminate 255";
      }
      EXPECT_EQ(endSteps(r.events), expected);
    }
  }
}

// Both handles are the console here, as in the prompt tests that change nothing, so the missing
// "deviceInfo 0" and key steps come from the error and not from the handles.
TEST(ProgramEnd, MemoryConditionSkipsPromptConsoleAndBreakSetting) {
  sim::SimMachine& m = beforeStartUp();
  m.breakSetting = 1;
  Outcome r = run(arenaErrorInTool);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.direct, "\r\nDOS memory-arena error\r\n");
  EXPECT_EQ(m.breakSetting, 0) << "left as the run had it";
  const std::vector<std::string> end = {"resetFloatingPoint", "giveBackTraps",
                                        "giveBackFloatingPoint", "terminate 255"};
  EXPECT_EQ(endSteps(r.events), end);
}

TEST(StartUp, FailuresTakeTheStartUpForm) {
  struct Case {
    const char* name;
    uint16_t trimError, growError;
    bool stackRoom;
    const char* direct;
    std::vector<std::string> end;  // the steps from the failing one
  };
  // What is given back grows with the progress made: a failed trim has nothing to undo, a failed
  // grow or first stack check gives back traps and floating point, and the last check also
  // restores the break setting. Error 9 reports a corrupt heap, the two named errors the memory
  // arena.
  const Case cases[] = {
      {"trim refused",
       platform::dos_error::INSUFFICIENT_MEMORY,
       0,
       true,
       "DOS memory-arena error",
       {"trimMemoryBlock", "terminate 255"}},
      {"trim on a broken arena",
       platform::dos_error::ARENA_DESTROYED,
       0,
       true,
       "DOS memory-arena error",
       {"trimMemoryBlock", "terminate 255"}},
      {"trim on a bad block", 9, 0, true, "Far heap corrupt", {"trimMemoryBlock", "terminate 255"}},
      {"grow refused",
       0,
       platform::dos_error::INSUFFICIENT_MEMORY,
       true,
       "DOS memory-arena error",
       {"growMemoryBlock", "giveBackTraps", "giveBackFloatingPoint", "terminate 255"}},
      {"grow on a bad block",
       0,
       9,
       true,
       "Far heap corrupt",
       {"growMemoryBlock", "giveBackTraps", "giveBackFloatingPoint", "terminate 255"}},
      {"no stack area",
       0,
       0,
       false,
       "Out of stack space",
       {"stackHasRoom 2048", "giveBackTraps", "giveBackFloatingPoint", "terminate 255"}},
      // The last check comes after the console test: with both handles the console, the
      // key prompt follows.
      {"no room for the tool's area",
       0,
       0,
       true,
       "Out of stack space\r\nHit any key to return to system\r\n",
       {"stackHasRoom 1536", "deviceInfo 0", "busyPause", "flushAndReadKey", "flushKeyboard",
        "setBreakChecking 1", "giveBackTraps", "giveBackFloatingPoint", "terminate 255"}},
  };
  for (const Case& c : cases) {
    sim::SimMachine& m = beforeStartUp();
    m.breakSetting = 1;
    // A zero in the table leaves the machine's own answer in place, so each case makes just one
    // call fail.
    if (c.trimError != 0) m.trimAnswer = {true, c.trimError, 0, {}};
    if (c.growError != 0) m.growAnswer = {true, c.growError, 0, {}};
    m.stackRoom = c.stackRoom;
    // One answer for each check in turn: the 2048-byte check passes and the 1536-byte check fails.
    if (c.end.front() == "stackHasRoom 1536") m.stackAnswers = {true, false};
    readyDuringRun = false;
    Outcome r = run(normalEnd);
    EXPECT_EQ(r.status, 255) << c.name;
    EXPECT_EQ(r.direct, c.direct) << c.name;
    EXPECT_FALSE(readyDuringRun) << c.name;
    // Holds for every case, either because start-up failed before changing the setting or because
    // the end restored it.
    EXPECT_EQ(m.breakSetting, 1) << c.name;
    std::vector<std::string> s = steps(r.events);
    // Only the tail is compared, since the steps before the failing one are covered by the test of
    // the full order.
    EXPECT_EQ(std::vector<std::string>(s.end() - c.end.size(), s.end()), c.end) << c.name;
  }
}

void returnAtOnce() {}

// An entry that comes back ends the run as endProgram does.
TEST(StartUp, ToolEntryThatReturnsEndsNormally) {
  beforeStartUp().breakSetting = 1;
  Outcome r = run(returnAtOnce);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> end = {"setBreakChecking 1", "giveBackTraps",
                                        "giveBackFloatingPoint", "terminate 0"};
  EXPECT_EQ(endSteps(r.events), end);
  EXPECT_EQ(r.direct, "");
}

// Runs as the tool entry, so it fails with the message of an old DOS although the version check
// has long passed. That separates the two conditions: the give-back depends on how far start-up
// got, not on which message is shown.
void startUpFailureOnceTheVersionIsChecked() { failStartUp(message_id::DOS_TOO_OLD); }

// Once the version is checked, a start-up failure gives back what start-up took over.
TEST(StartUp, StartUpFailureAfterTheVersionCheckGivesBackWhatWasTaken) {
  beforeStartUp();
  Outcome r = run(startUpFailureOnceTheVersionIsChecked);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.direct, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required");
  std::vector<std::string> end = endSteps(r.events);
  // Stops the test here when there are fewer than three steps, because the next check steps back
  // three from the end.
  ASSERT_GE(end.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(end.end() - 3, end.end()),
            (std::vector<std::string>{"giveBackTraps", "giveBackFloatingPoint", "terminate 255"}));
}

}  // namespace
