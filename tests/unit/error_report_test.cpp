// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/error_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "services/number.h"
#include "services/service_entry.h"
#include "tests/sim/sim_machine.h"

namespace {

// Checks what a raised runtime error or processor trap writes to the console and which code
// address it names, then compares the message catalogue with a second copy kept here. A report
// test takes a fresh sim machine, enters a service through ServiceEntry with a made-up return
// address, and raises. The raise ends the program by throwing sim::ProgramEnd, after which console
// text, exit status and error location can still be read. The error state is reached through free
// functions and shared by all tests, so read it before the next raise or fresh machine.
const void* at(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

// Reads the table directly, without the fallback text of writeMessage. A missing id becomes
// "(none)", because building a std::string from a null pointer is undefined.
std::string textOf(MessageId id) {
  const uint8_t* t = findMessage(id);
  return t == nullptr ? std::string("(none)") : std::string(reinterpret_cast<const char*>(t));
}

std::string written(MessageId id) {
  sim::SimMachine& m = sim::freshMachine();
  writeMessage(id);
  return m.directOutput;
}

// The report for a raise made while the tool's call at `site` runs (sim's code base is 1234).
std::string reportFor(RuntimeError code, uintptr_t site) {
  sim::SimMachine& m = sim::freshMachine();
  // No expected status is -2, so a raise that came back without ending the program fails the check
  // for 255.
  int status = -2;
  try {
    // The entry must still be alive when the raise happens, because its address is the one the
    // report prints. Its destructor runs during unwinding, before the catch body.
    const ServiceEntry entry(at(site));
    raiseRuntimeError(code);
  } catch (const sim::ProgramEnd& end) { status = end.status; }
  EXPECT_EQ(status, 255);
  EXPECT_EQ(exitStatus(), 255);
  EXPECT_EQ(currentErrorCode(), code);
  EXPECT_TRUE(m.handleOutput.empty()) << "the report goes out by direct console output only";
  return m.directOutput;
}

TEST(ErrorReport, RuntimeErrorNamesModuleAndToolCallSite) {
  struct Case {
    RuntimeError code;
    uintptr_t site;
    const char* report;
  };
  // The offset is printed as four upper-case hex digits of the low 16 bits, so 0x1F00D comes out
  // as F00D and 0xAB as 00AB. Of the two blanks before "at", one belongs to the catalogue text
  // 0x800C.
  const Case cases[] = {
      {6, 0x00AB, "\r\nOverflow in module TIERFIX  at address 1234:00AB\r\n"},
      {13, 0xBEEF, "\r\nType mismatch in module TIERFIX  at address 1234:BEEF\r\n"},
      {53, 0x0000, "\r\nFile not found in module TIERFIX  at address 1234:0000\r\n"},
      {76, 0x1F00D, "\r\nPath not found in module TIERFIX  at address 1234:F00D\r\n"},
      {255, 0x0A0F, "\r\nUnprintable error in module TIERFIX  at address 1234:0A0F\r\n"},
      // Numbers without an entry, and a fatal condition of the located class.
      {1, 0x0001, "\r\nUnprintable error in module TIERFIX  at address 1234:0001\r\n"},
      {0xC8, 0x0010, "\r\nUnprintable error in module TIERFIX  at address 1234:0010\r\n"},
      {0x9000, 0x7FFF, "\r\nString space corrupt in module TIERFIX  at address 1234:7FFF\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFor(c.code, c.site), c.report) << c.code;
}

// These two conditions print their text alone even though a call site was set, whereas 0x9000 in
// the test before keeps its location.
TEST(ErrorReport, MemoryConditionHasNoLocation) {
  EXPECT_EQ(reportFor(0x9803, 0x0100), "\r\nDOS memory-arena error\r\n");
  EXPECT_EQ(reportFor(0x9804, 0x0100), "\r\nFar heap corrupt\r\n");
}

TEST(ErrorReport, FailureDeepInServicesIsReportedAtTheToolsCall) {
  sim::freshMachine();
  uint16_t code = sim::raisedBy([] {
    const ServiceEntry toolCall(at(0x2222));
    // The inner entry must not replace the outer one: the location stays 2222, the call made by
    // the tool itself.
    const ServiceEntry nested(at(0x3333));
    raiseRuntimeError(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(errorLocation().base, 0x1234);
  EXPECT_EQ(errorLocation().offset, 0x2222);
}

TEST(ErrorReport, RealServicesReportTheirCallers) {
  sim::freshMachine();
  // 40000 parses as a number but is above 32767, so it is toInteger that raises.
  EXPECT_EQ(sim::raisedBy([] { toInteger(numberValue("40000")); }), runtime_error::OVERFLOW);
  // Copied now, since the next raise overwrites the location. The real return addresses are not
  // known here, so the test can only ask that two different call places give different offsets.
  uint16_t first = errorLocation().offset;
  sim::freshMachine();
  EXPECT_EQ(sim::raisedBy([] { numberValue("4.5%"); }), runtime_error::TYPE_MISMATCH);
  uint16_t second = errorLocation().offset;
  EXPECT_NE(first, second);
}

TEST(ErrorReport, RaiseResetsTheFloatingPointUnitBeforeReporting) {
  sim::SimMachine& m = sim::freshMachine();
  sim::raisedBy([] { raiseRuntimeError(6); });
  // Stops the test here if nothing was logged, as front() on an empty vector is undefined.
  ASSERT_FALSE(m.events.empty());
  EXPECT_EQ(m.events.front(), "resetFloatingPoint");
}

TEST(ErrorReport, TrapsRaiseAtTheFault) {
  using platform::Trap;
  struct Case {
    Trap trap;
    bool inService;
    RuntimeError code;
    uint16_t offset;  // the fault at 0x0F00 or the tool's call at 0x0C00
  };
  // A fault in the tool's own code is located at the fault, one inside a service at the tool's
  // call. The code can change as well: Trap::overflow gives 6 outside a service but 5 inside,
  // while divideError stays 11.
  const Case cases[] = {
      {Trap::divideError, false, 11, 0x0F00}, {Trap::divideError, true, 11, 0x0C00},
      {Trap::overflow, false, 6, 0x0F00},     {Trap::overflow, true, 5, 0x0C00},
      {Trap::floatInvalid, false, 6, 0x0F00}, {Trap::floatDivideByZero, false, 11, 0x0F00},
      {Trap::floatOverflow, true, 6, 0x0C00}, {Trap::floatStackFault, false, 5, 0x0F00},
  };
  for (const Case& c : cases) {
    sim::freshMachine();
    uint16_t code = sim::raisedBy([&] {
      if (c.inService) {
        const ServiceEntry toolCall(at(0x0C00));
        // This call throws, so the one after the block is reached only when the fault is outside a
        // service.
        raiseForTrap(c.trap, at(0x0F00));
      }
      raiseForTrap(c.trap, at(0x0F00));
    });
    EXPECT_EQ(code, c.code) << int(c.trap) << " in service " << c.inService;
    EXPECT_EQ(errorLocation().offset, c.offset) << int(c.trap) << " in service " << c.inService;
  }
}

// The table is the tool's fixed catalogue, written out a second time by hand: the two are
// never updated from each other, so a text changed in either one fails here.
TEST(MessageCatalogue, HoldsTheTextsThatAreWritten) {
  struct Case {
    MessageId id;
    const char* text;
  };
  // The low part of a 0x10xx id is the error number: 0x1035 is 0x1000 + 53, "File not found".
  const Case cases[] = {
      {0x1005, "Illegal function call"},
      {0x1006, "Overflow"},
      {0x1007, "Out of memory"},
      {0x100B, "Division by zero"},
      {0x100D, "Type mismatch"},
      {0x100E, "Out of string space"},
      {0x1018, "Device timeout"},
      {0x1019, "Device fault"},
      {0x101B, "Out of paper"},
      {0x1034, "Bad file name or number"},
      {0x1035, "File not found"},
      {0x1037, "File already open"},
      {0x1039, "Device I/O error"},
      {0x103D, "Disk full"},
      {0x103F, "Bad record number"},
      {0x1040, "Bad file name"},
      {0x1043, "Too many files"},
      {0x1044, "Device unavailable"},
      {0x1046, "Permission denied"},
      {0x1047, "Disk not ready"},
      {0x1048, "Disk-media error"},
      {0x104B, "Path/File access error"},
      {0x104C, "Path not found"},
      {0x10FF, "Unprintable error"},
      {0x8007, "Hit any key to return to system"},
      {0x8008, " in "},
      {0x800B, "module "},
      {0x800C, " at address "},
      {0x9000, "String space corrupt"},
      {0x9007, "Out of stack space"},
      {0x9803, "DOS memory-arena error"},
      {0x9804, "Far heap corrupt"},
      {0x9A04, "R6004\r\n- DOS 2.10 or later required"},
      {0x9A05, "R6005\r\n- 386 or later required"},
      {0x9AFF, "\r\nrun-time error "},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(c.id), c.text) << std::hex << c.id;
}

TEST(MessageCatalogue, IsOrderedAndCompleteAndEndsWithFFFF) {
  std::set<MessageId> ids;
  const uint8_t* p = runtimeMessages;
  MessageId previous = 0;
  for (;;) {
    // An entry is a 16-bit id, low byte first, then a text ended by a zero byte. The bytes 06 10
    // give 0x1006.
    MessageId id = MessageId(p[0] | p[1] << 8);
    p += 2;
    // The end mark has no text after it, so the walk must stop before reading one.
    if (id == 0xFFFF) break;
    EXPECT_GT(id, previous) << "entries are in ascending order, each id once";
    previous = id;
    ids.insert(id);
    EXPECT_NE(*p, 0) << std::hex << id << " has an empty text";
    while (*p != 0) ++p;
    ++p;
  }
  // The numbers that are never raised still have texts, and so do the start-up messages.
  for (int n : {2, 3, 4, 9, 10, 16, 19, 20, 40, 50, 51, 54, 56, 58, 59, 62, 69, 73, 74, 80}) {
    EXPECT_TRUE(ids.count(MessageId(0x1000 | n))) << n;
  }
  for (int n : {0, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15}) {
    MessageId id = MessageId(0x9A00 | n);
    ASSERT_TRUE(ids.count(id)) << n;
    std::string expected = "R60" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\r\n- ";
    EXPECT_EQ(textOf(id).substr(0, expected.size()), expected);
  }
  // 44 is the 24 ids 0x10xx in the table of the test above plus the 20 numbers listed here. Then
  // come four 0x80xx ids, four from 0x9000 to 0x9804, and twelve 0x9Axx: the eleven above and
  // 0x9AFF. An added entry must be counted here too.
  EXPECT_EQ(ids.size(), 44u + 4 + 4 + 12);
}

TEST(WriteMessage, ErrorNumbersAndUnknownIds) {
  EXPECT_EQ(written(6), "Overflow");
  EXPECT_EQ(written(0x1006), "Overflow");
  EXPECT_EQ(written(0x00FF), "Unprintable error");
  // 0x0008 is taken as an error number and must not find 0x8008, and 0xFFFF must not match the end
  // mark of the table.
  for (MessageId unknown : {0x0001, 0x0008, 0x0100, 0x1000, 0x8000, 0x9A01, 0x9AFE, 0xFFFF}) {
    EXPECT_EQ(written(unknown), "Unprintable error") << std::hex << unknown;
  }
}

}  // namespace
