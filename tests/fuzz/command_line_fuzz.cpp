// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The tool's entry on the sim with a fuzzed command tail. Every run ends in exactly one of:
// the usage text (status 0); an accepted run (status 0) for a name that begins with ROVAKE and
// ends with .GAM and a level 1..69, which patches the sim's file; the report of a level text
// whose value does not fit (6 or 13, status 255), or of a name that the file service refuses
// (64, status 255). Which one is decided again here, from the tail, by a reference reading.
#include <stdint.h>

#include <string>

#include "services/error_report.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/number_reference.h"
#include "tests/sim/sim_machine.h"
#include "tool/tierfix.h"

namespace {

const std::string USAGE =
    "\r\n"
    " TIERFIX <FILENAME> <Level>\r\n"
    "\r\n"
    "Example :    TIERFIX ROVAKE00.GAM 69\r\n"
    "\r\n";

std::string integerItem(int value) { return (value < 0 ? "" : " ") + std::to_string(value) + " "; }

// The output of a patch of the sim's file, which starts empty: the stored level reads 0.
std::string patchOutput(int level) {
  return "Level was    : " + integerItem(0) + "\r\n\r\n" + "Level is now : " + integerItem(level) +
         "\r\n" + integerItem(level) + "\r\n\r\nReady.\r\n\r\n";
}

enum class Verdict { usage, accepted, raised };

struct Expected {
  Verdict verdict = Verdict::usage;
  std::string name;
  int level = 0;
  uint16_t raised = 0, raisedMaybe = 0;
  bool levelUncertain = false;
  bool nameOk = false;  // the name passes the tool's own checks
};

std::string upperCased(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

Expected expectedRun(const std::string& tail) {
  Expected x;
  size_t from = tail.find_first_not_of(' ');
  std::string line = from == std::string::npos ? "" : tail.substr(from);
  line = upperCased(line.substr(0, line.find_first_of(std::string("\r\0", 2))));
  if (line.empty()) return x;
  size_t blank = line.find(' ');
  std::string name = blank == std::string::npos ? "" : line.substr(0, blank);
  std::string levelText = blank == std::string::npos ? line : line.substr(blank + 1);
  reference::Expected n = reference::numberValue(levelText);
  if (n.raised != 0) {
    x.verdict = Verdict::raised;
    x.raised = n.raised;
    x.raisedMaybe = n.raisedMaybe;
    return x;
  }
  bool nameOk = name.rfind("ROVAKE", 0) == 0 && name.size() >= 4 &&
                name.compare(name.size() - 4, 4, ".GAM") == 0;
  x.nameOk = nameOk;
  double value = n.value;
  if (!n.exact) {
    // The value lies somewhere in a range: it decides the run only when both ends round
    // to the same level (radix digits beyond 32 bits may give any 32-bit value).
    reference::ExpectedInteger low = reference::toInteger(n.low),
                               high = reference::toInteger(n.high);
    if (n.anyInt32 || n.raisedMaybe != 0 || low.raised != high.raised || low.value != high.value) {
      x.levelUncertain = true;
      return x;
    }
    value = n.low;
  }
  reference::ExpectedInteger level = reference::toInteger(value);
  if (level.raised != 0) {
    x.verdict = Verdict::raised;
    x.raised = level.raised;
    return x;
  }
  if (level.value >= 1 && level.value <= 69 && nameOk) {
    x.verdict = Verdict::accepted;
    x.name = name;
    x.level = level.value;
  }
  return x;
}

bool hasSeparator(const std::string& name) {
  return name.find_first_of("\\/") != std::string::npos;
}

void checkAccepted(const std::string& tail, const Expected& x, const sim::SimMachine& m, int status,
                   uint16_t code) {
  if (status == 255) {
    // A name that passes the tool's checks may still be no DOS file name (ROVAKE001.GAM).
    FUZZ_CHECK(code == runtime_error::BAD_FILE_NAME, tail,
               "accepted run raised " + std::to_string(code));
    FUZZ_CHECK(m.handleOutput.empty(), tail,
               "a refused name printed " + fuzz::printable(m.handleOutput));
    FUZZ_CHECK(m.createdPaths.empty() && m.file.empty(), tail, "a refused name made a file");
    return;
  }
  FUZZ_CHECK(status == 0, tail, "accepted run ended with status " + std::to_string(status));
  FUZZ_CHECK(m.handleOutput == patchOutput(x.level), tail,
             "accepted run printed " + fuzz::printable(m.handleOutput));
  FUZZ_CHECK(!m.openedPaths.empty(), tail, "accepted run opened nothing");
  const std::string& path = m.openedPaths.front();
  FUZZ_CHECK(path.rfind("C:\\", 0) == 0 && path.size() <= 128 && path.size() >= 4 &&
                 path.compare(path.size() - 4, 4, ".GAM") == 0,
             tail, "accepted run opened " + fuzz::printable(path));
  if (!hasSeparator(x.name)) {
    FUZZ_CHECK(path == "C:\\" + x.name, tail, "accepted run opened " + fuzz::printable(path));
  }
  // Only the level word: the sim's file was empty, so it is now 104 bytes, the last two the level.
  FUZZ_CHECK(m.file.size() == 104 && m.file[102] == uint8_t(x.level) && m.file[103] == 0, tail,
             "the file holds " + std::to_string(m.file.size()) + " bytes after the patch");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 127) return 0;  // DOS hands over at most 127 characters
  std::string tail(reinterpret_cast<const char*>(data), size);
  sim::SimMachine& m = sim::freshMachine();
  m.tail = tail;
  m.deviceInfoOf[1] = 0;  // standard output is a file
  int status = -2;
  try {
    toolEntry();
  } catch (const sim::ProgramEnd& end) { status = end.status; }
  uint16_t code = currentErrorCode();
  Expected x = expectedRun(tail);

  FUZZ_CHECK(status == 0 || status == 255, tail, "ended with status " + std::to_string(status));
  FUZZ_CHECK((status == 255) == (code != 0), tail,
             "status " + std::to_string(status) + " with error " + std::to_string(code));
  if (x.levelUncertain) {
    // Any outcome but a raise of another kind: the usage text, a patch, a name that the
    // file service refuses, or an overflow.
    FUZZ_CHECK(status == 0 || code == runtime_error::OVERFLOW ||
                   (x.nameOk && code == runtime_error::BAD_FILE_NAME),
               tail, "an undecided level raised " + std::to_string(code));
    return 0;
  }
  if (m.handleOutput == USAGE) {
    FUZZ_CHECK(status == 0, tail, "usage text with status " + std::to_string(status));
    FUZZ_CHECK(x.verdict == Verdict::usage, tail,
               "usage text for an accepted or failing command line");
    FUZZ_CHECK(m.openedPaths.empty() && m.createdPaths.empty(), tail,
               "usage text after opening a file");
    return 0;
  }
  switch (x.verdict) {
    case Verdict::usage:
      fuzz::fail(tail, "expected the usage text, got status " + std::to_string(status) +
                           ", error " + std::to_string(code) + ", output " +
                           fuzz::printable(m.handleOutput));
    case Verdict::raised:
      FUZZ_CHECK(
          status == 255 && (code == x.raised || (x.raisedMaybe != 0 && code == x.raisedMaybe)),
          tail,
          "expected error " + std::to_string(x.raised) + ", got status " + std::to_string(status) +
              ", error " + std::to_string(code));
      FUZZ_CHECK(m.handleOutput.empty() && m.openedPaths.empty(), tail,
                 "a level that does not fit went on");
      return 0;
    case Verdict::accepted: checkAccepted(tail, x, m, status, code); return 0;
  }
  return 0;
}
