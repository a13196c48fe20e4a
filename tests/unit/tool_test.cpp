// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The tool's entry on the sim: which command tails give the usage text and which patch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim_machine.h"
#include "tool/tierfix.h"

namespace {

using namespace std::string_literals;

const std::string USAGE =
    "\r\n TIERFIX <FILENAME> <Level>\r\n\r\nExample :    TIERFIX ROVAKE00.GAM 69\r\n\r\n";

struct ToolRun {
  int status = -2;
  std::string output;
  std::vector<std::string> opened;
};

ToolRun runTool(const std::string& tail) {
  sim::SimMachine& m = sim::freshMachine();
  m.tail = tail;
  m.deviceInfoOf[1] = 0;  // standard output is a file
  ToolRun r;
  try {
    toolEntry();
  } catch (const sim::ProgramEnd& end) { r.status = end.status; }
  r.output = m.handleOutput;
  r.opened = m.openedPaths;
  return r;
}

TEST(ToolEntry, CommandLinesThatShowTheUsageText) {
  const std::string tails[] = {
      "",
      " ROVAKE00.GAM",
      " ROVAKE00.GAM 0",
      " ROVAKE00.GAM 70",
      " ROVAKE00.GAM\t5",
      " ROVAKE00.TXT 5",
      " SAVE00.GAM 5",
      // No blank: the whole line is the level, and the name is empty.
      " 5",
      // A zero byte ends the command line: what follows it, a valid command line included,
      // is never seen, so the name is taken for the level.
      " ROVAKE00.GAM\0ROVAKE00.GAM 5"s,
      " ROVAKE\0"
      "00.GAM 5"s,
  };
  for (const std::string& tail : tails) {
    ToolRun r = runTool(tail);
    EXPECT_EQ(r.status, 0) << "tail '" << tail << "'";
    EXPECT_EQ(r.output, USAGE) << "tail '" << tail << "'";
    EXPECT_TRUE(r.opened.empty()) << "tail '" << tail << "' opened " << r.opened.front();
  }
}

TEST(ToolEntry, AcceptedCommandLineOpensTheNamedFile) {
  struct Case {
    std::string tail, path;
  } cases[] = {
      {" rovake00.gam 5", "C:\\ROVAKE00.GAM"},
      {" ROVAKE00.GAM 5\0ROVAKE01.GAM 6"s, "C:\\ROVAKE00.GAM"},
  };
  for (const Case& c : cases) {
    ToolRun r = runTool(c.tail);
    EXPECT_EQ(r.status, 0) << "tail '" << c.tail << "'";
    ASSERT_FALSE(r.opened.empty()) << "tail '" << c.tail << "'";
    EXPECT_EQ(r.opened.front(), c.path) << "tail '" << c.tail << "'";
    EXPECT_NE(r.output.find("Ready."), std::string::npos) << r.output;
  }
}

}  // namespace
