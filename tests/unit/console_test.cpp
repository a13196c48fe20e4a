// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Console output on both paths: the screen of the sim machine and standard output.
#include "services/console.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "services/error_report.h"
#include "tests/sim/sim_machine.h"

namespace {

using platform::Adapter;

TextView view(const std::string& s) {
  return TextView(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()));
}

struct Position {
  int row;
  int column;
  bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << "(" << p.row << "," << p.column << ")";
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { m = &sim::freshMachine(); }

  // A blank text screen; rows and columns are 1-based here.
  void screen(uint8_t columns, uint8_t rows, int cursorRow, int cursorColumn) {
    m->setTextScreen(columns, rows);
    m->cursorState.row = uint8_t(cursorRow - 1);
    m->cursorState.column = uint8_t(cursorColumn - 1);
  }

  // Rows first..last start with their own marker "<r>", so that scrolling and untouched
  // rows can be seen.
  void markRows(int first, int last) {
    for (int r = first; r <= last; ++r) setRowText(r, marker(r));
  }

  void setRowText(int row, const std::string& text) {
    for (size_t c = 0; c < text.size(); ++c) {
      m->cells[size_t(row - 1) * m->mode.columns + c] = uint16_t(0x0700 | uint8_t(text[c]));
    }
  }

  // Appended piece by piece: "<" + std::to_string(row) trips a false -Wrestrict in GCC 12.
  static std::string marker(int row) {
    std::string text = "<";
    text += std::to_string(row);
    text += '>';
    return text;
  }

  void start(bool console = true) {
    initConsole();
    setOutputIsConsole(console);
  }

  // The characters of a 1-based row, without trailing blanks.
  std::string row(int r) const {
    std::string s = m->screenRow(uint8_t(r - 1));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  Position printPosition() const { return {consoleState().printRow, consoleState().printColumn}; }

  // The effects of one kind, in order ("writeCells", "setCursorRecord", ...).
  std::vector<std::string> events(const std::vector<std::string>& kinds) const {
    std::vector<std::string> out;
    for (const std::string& e : m->events) {
      for (const std::string& k : kinds) {
        if (e.compare(0, k.size(), k) == 0) out.push_back(e);
      }
    }
    return out;
  }

  static const std::vector<std::string>& screenEffects() {
    static const std::vector<std::string> kinds = {
        "setTextMode",     "scrollUp",          "loadTextPalette", "hideCursor",   "writeCells",
        "setCursorRecord", "setCursorPosition", "setCursorShape",  "releaseScreen"};
    return kinds;
  }

  sim::SimMachine* m = nullptr;
};

// --- screen geometry

TEST_F(ConsoleTest, ScreenRowsAndModeSwitchFollowTheAdapter) {
  struct Case {
    Adapter adapter;
    uint8_t reportedRows;
    uint8_t screenRows;
    bool modeSwitch;
  } cases[] = {
      {Adapter::vga, 25, 25, false},
      {Adapter::vga, 43, 43, false},
      {Adapter::ega, 43, 43, false},
      {Adapter::vga, 50, 50, false},
      {Adapter::ega, 50, 25, true},
      {Adapter::cga, 43, 25, true},
      {Adapter::vga, 30, 25, true},
      {Adapter::vga, 60, 25, true},
      {Adapter::cga, 0, 25, false},  // no character-generator information: 25 rows
      {Adapter::monochrome, 25, 25, false},
      {Adapter::terminal, 30, 30, false},
      {Adapter::terminal, 120, 120, false},
      // A terminal that tells no size counts as 25 rows; one of a single row too, which then
      // differs from them.
      {Adapter::terminal, 0, 25, false},
      {Adapter::terminal, 1, 25, true},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->adapterKind = c.adapter;
    m->rows = c.reportedRows;
    initConsole();
    SCOPED_TRACE(testing::Message()
                 << "adapter " << int(c.adapter) << ", rows " << int(c.reportedRows));
    EXPECT_EQ(consoleState().screenRows, c.screenRows);
    EXPECT_EQ(consoleState().windowTop, 1);
    EXPECT_EQ(consoleState().windowBottom, c.screenRows - 1);
    EXPECT_EQ(consoleState().modeSwitchPending, c.modeSwitch);
  }
}

TEST_F(ConsoleTest, LineWidthIs40Or80) {
  struct Case {
    platform::VideoMode mode;
    uint8_t lineWidth;
    bool modeSwitch;
  } cases[] = {
      {{3, 80, 0, true}, 80, false},
      {{1, 40, 0, true}, 40, false},
      {{7, 80, 0, true}, 80, false},
      {{0x23, 132, 0, true}, 80, true},  // a wide text mode is switched to 80 columns
      {{0x13, 40, 0, false}, 40, true},  // graphics
      {{0x12, 80, 0, false}, 80, true},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->mode = c.mode;
    initConsole();
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode.mode));
    EXPECT_EQ(consoleState().lineWidth, c.lineWidth);
    EXPECT_EQ(consoleState().modeSwitchPending, c.modeSwitch);
  }
}

TEST_F(ConsoleTest, HiddenCursorComesBackAsTheAdaptersUnderline) {
  struct Case {
    uint8_t mode;
    Adapter adapter;
    uint8_t first, last;
    uint8_t storedFirst, storedLast;
  } cases[] = {
      {3, Adapter::vga, 6, 7, 6, 7},         {3, Adapter::vga, 0, 7, 0, 7},     // block cursor kept
      {3, Adapter::vga, 7, 7, 7, 7},         {3, Adapter::vga, 0x20, 0, 6, 7},  // hidden
      {3, Adapter::vga, 7, 6, 6, 7},         {7, Adapter::monochrome, 0x20, 0, 11, 12},
      {7, Adapter::vga, 0x2B, 0x0C, 11, 12}, {2, Adapter::monochrome, 0x20, 0, 11, 12},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->mode.mode = c.mode;
    m->adapterKind = c.adapter;
    m->cursorState.firstScanLine = c.first;
    m->cursorState.lastScanLine = c.last;
    initConsole();
    SCOPED_TRACE(testing::Message() << "shape " << int(c.first) << "," << int(c.last));
    EXPECT_EQ(consoleState().startCursorShape.firstScanLine, c.storedFirst);
    EXPECT_EQ(consoleState().startCursorShape.lastScanLine, c.storedLast);
  }
}

// --- the screen path: where items go

TEST_F(ConsoleTest, ItemsStartAtTheCursorAndFitOrMoveToTheNextRow) {
  // One item of `length` characters, printed from the cursor on row 3 of an 80x25 screen.
  struct Case {
    int startColumn;
    int length;
    Position first;  // where the item's first character goes
    Position after;  // the print position afterwards
  } cases[] = {
      {1, 0, {3, 1}, {3, 1}},
      {1, 5, {3, 1}, {3, 6}},
      {1, 80, {3, 1}, {3, 81}},    // a full row: the move down waits for the next character
      {70, 11, {3, 70}, {3, 81}},  // exactly the rest of the row
      {70, 12, {4, 1}, {4, 13}},   // one too many: a line end first
      {5, 80, {4, 1}, {4, 81}},
      {1, 81, {3, 1}, {4, 2}},  // longer than W from column 1: wraps, no line end first
      {1, 255, {3, 1}, {6, 16}},
      {5, 256, {4, 1}, {7, 17}},  // 256 characters never fit
      {80, 1, {3, 80}, {3, 81}},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    screen(80, 25, 3, c.startColumn);
    markRows(1, 2);
    start();
    std::string item(size_t(c.length), 'x');
    for (int i = 0; i < c.length; ++i) item[size_t(i)] = char('a' + i % 26);
    printText(view(item));
    SCOPED_TRACE(testing::Message() << "column " << c.startColumn << ", length " << c.length);
    EXPECT_EQ(printPosition(), c.after);
    if (c.length > 0) {
      EXPECT_EQ(m->cells[(c.first.row - 1) * 80 + c.first.column - 1] & 0xFF, 'a');
      EXPECT_EQ(m->attributeAt(uint8_t(c.first.row - 1), uint8_t(c.first.column - 1)), 7);
    }
    EXPECT_EQ(row(2), marker(2));  // rows above are not touched
  }
}

TEST_F(ConsoleTest, LabelThatDoesNotFitAfterTheCursorStartsTheNextRow) {
  screen(80, 25, 5, 70);
  setRowText(5, "C:\\GAMES>");
  start();
  printText("Level was    : ");
  printIntegerLine(69);
  EXPECT_EQ(row(5), "C:\\GAMES>");
  EXPECT_EQ(row(6), "Level was    :  69");
  EXPECT_EQ(printPosition(), (Position{7, 1}));
}

TEST_F(ConsoleTest, EmptyLineAfterTheCursorOnlyEndsThePartRow) {
  screen(80, 25, 5, 70);
  start();
  printLine("");
  printLine("A");
  EXPECT_EQ(row(6), "A");
  EXPECT_EQ(printPosition(), (Position{7, 1}));
}

TEST_F(ConsoleTest, EmptyLineLeavesAnEmptyRow) {
  screen(80, 25, 1, 1);
  markRows(2, 2);
  start();
  printLine("A");
  printLine("");
  printLine("B");
  EXPECT_EQ(row(1), "A");
  EXPECT_EQ(row(2), marker(2));  // the row just left is not cleared
  EXPECT_EQ(row(3), "B");
}

TEST_F(ConsoleTest, FullRowThenLineEndLeavesNoEmptyRow) {
  screen(80, 25, 1, 1);
  start();
  printLine(view(std::string(80, 'w')));
  printLine("next");
  EXPECT_EQ(row(1), std::string(80, 'w'));
  EXPECT_EQ(row(2).substr(0, 4), "next");
  EXPECT_EQ(printPosition(), (Position{3, 1}));
}

TEST_F(ConsoleTest, LongTextWrapsInRunsAsLongAsTheRestOfTheRow) {
  screen(80, 25, 2, 71);
  start();
  m->events.clear();
  std::string text(100, 'y');
  printText(view(std::string(5, 'v')));  // columns 71..75
  printText(view(text));                 // from column 1 of row 3: 80, then 20
  EXPECT_EQ(
      events({"writeCells", "setCursorRecord", "setCursorPosition"}),
      (std::vector<std::string>{"writeCells 1,70 5", "setCursorRecord 1,75", "setCursorRecord 2,0",
                                "writeCells 2,0 80", "setCursorRecord 2,80", "writeCells 3,0 20",
                                "setCursorRecord 3,20"}));
  EXPECT_EQ(row(4), std::string(20, 'y'));
  EXPECT_FALSE(m->cursorVisible);  // the hidden cursor is not moved after runs
}

TEST_F(ConsoleTest, ScreenOn40Columns) {
  screen(40, 25, 1, 1);
  start();
  EXPECT_EQ(consoleState().lineWidth, 40);
  printLine(view(std::string(36, 'a')));
  printLine(view(std::string(41, 'b')));
  EXPECT_EQ(row(1), std::string(36, 'a'));
  EXPECT_EQ(row(2), std::string(40, 'b'));
  EXPECT_EQ(row(3), "b");
  EXPECT_EQ(printPosition(), (Position{4, 1}));
}

TEST_F(ConsoleTest, CursorBeyondTheLineWidthCountsAsAFullRow) {
  screen(80, 25, 3, 1);
  m->cursorState.column = 90;  // a terminal wider than 80 columns
  m->adapterKind = Adapter::terminal;
  start();
  EXPECT_EQ(printPosition(), (Position{3, 81}));
  printLine("");
  EXPECT_EQ(printPosition(), (Position{4, 1}));
}

// --- scrolling and the last row

TEST_F(ConsoleTest, CursorOnTheLastRowScrollsFirstAndKeepsTheLastRow) {
  screen(80, 25, 25, 11);
  markRows(1, 24);
  setRowText(25, "C:\\>TIERFIX");
  start();
  EXPECT_EQ(printPosition(), (Position{24, 11}));
  EXPECT_TRUE(consoleState().scrollPending);
  EXPECT_EQ(row(1), marker(1));  // nothing happens before the first output
  printLine("Hello");
  EXPECT_EQ(events({"scrollUp", "writeCells"}),
            (std::vector<std::string>{"scrollUp 0-23", "writeCells 23,10 5", "scrollUp 0-23"}));
  EXPECT_EQ(row(1), marker(3));
  EXPECT_EQ(row(22), marker(24));
  EXPECT_EQ(row(23), "          Hello");  // the row the first scroll emptied
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "C:\\>TIERFIX");
  EXPECT_EQ(printPosition(), (Position{24, 1}));
}

// A cursor that the adapter reports below the screen's rows is held on the last row.
TEST_F(ConsoleTest, CursorBelowTheScreenCountsAsOnTheLastRow) {
  screen(80, 25, 40, 11);
  start();
  EXPECT_EQ(printPosition(), (Position{24, 11}));
  EXPECT_TRUE(consoleState().scrollPending);
}

TEST_F(ConsoleTest, WindowBottomScrollsOnLineEndsAndWrapsButNeverTheLastRow) {
  screen(80, 25, 24, 1);
  markRows(1, 23);
  markRows(25, 25);
  start();
  printLine("A");
  printLine(view(std::string(85, 'B')));
  EXPECT_EQ(row(21), "A");
  EXPECT_EQ(row(22), std::string(80, 'B'));
  EXPECT_EQ(row(23), "BBBBB");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(20), marker(23));
  EXPECT_EQ(row(25), marker(25));
  EXPECT_EQ(m->attributeAt(23, 0), 7);  // blanks brought in by a scroll get the fill attribute
  EXPECT_EQ(printPosition(), (Position{24, 1}));
}

TEST_F(ConsoleTest, FiftyRowsOnVga) {
  m->adapterKind = Adapter::vga;
  screen(80, 50, 50, 1);
  markRows(1, 50);
  start();
  printLine("end");
  EXPECT_EQ(events({"scrollUp"}), (std::vector<std::string>{"scrollUp 0-48", "scrollUp 0-48"}));
  EXPECT_EQ(row(47), marker(49));
  EXPECT_EQ(row(48), "end");
  EXPECT_EQ(row(50), marker(50));
}

TEST_F(ConsoleTest, FortyThreeRowsOnEga) {
  m->adapterKind = Adapter::ega;
  screen(80, 43, 42, 1);
  markRows(43, 43);
  start();
  printLine("x");
  printLine("y");
  EXPECT_EQ(row(40), "x");
  EXPECT_EQ(row(41), "y");
  EXPECT_EQ(row(42), "");
  EXPECT_EQ(row(43), marker(43));
}

// --- screen preparation and the end

TEST_F(ConsoleTest, ScreenIsPreparedAtTheFirstOutputOnly) {
  struct Case {
    Adapter adapter;
    int cursorRow;
    std::vector<std::string> preparation;
  } cases[] = {
      {Adapter::vga, 3, {"loadTextPalette", "hideCursor"}},
      {Adapter::ega, 25, {"scrollUp 0-23", "loadTextPalette", "hideCursor"}},
      {Adapter::cga, 3, {"hideCursor"}},
      {Adapter::monochrome, 25, {"scrollUp 0-23", "hideCursor"}},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->adapterKind = c.adapter;
    screen(80, 25, c.cursorRow, 1);
    start();
    printText("");  // an empty item reaches no cell
    EXPECT_TRUE(events(screenEffects()).empty());
    printText("a");
    printLine("b");
    std::vector<std::string> expected = c.preparation;
    int r = c.cursorRow == 25 ? 23 : c.cursorRow - 1;
    expected.push_back("writeCells " + std::to_string(r) + ",0 1");
    std::vector<std::string> seen =
        events({"scrollUp", "loadTextPalette", "hideCursor", "writeCells"});
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected) << "adapter " << int(c.adapter);
  }
}

TEST_F(ConsoleTest, LineEndAloneAlsoPreparesTheScreen) {
  screen(80, 25, 3, 7);
  start();
  printLine("");
  EXPECT_EQ(events(screenEffects()),
            (std::vector<std::string>{"loadTextPalette", "hideCursor", "setCursorRecord 3,0"}));
  EXPECT_TRUE(consoleState().screenPrepared);
}

TEST_F(ConsoleTest, GraphicsModeAtStartSwitchesToTextAndStartsTopLeft) {
  m->mode = {0x12, 80, 0, false};
  m->cursorState.row = 20;
  m->cursorState.column = 30;
  start();
  EXPECT_EQ(printPosition(), (Position{1, 1}));
  EXPECT_FALSE(consoleState().scrollPending);
  printLine("Ready.");
  EXPECT_EQ(events({"setTextMode", "writeCells"}),
            (std::vector<std::string>{"setTextMode 80x25", "writeCells 0,0 6"}));
  EXPECT_EQ(row(1), "Ready.");
}

// The display page shown at start takes the cells and the cursor, unless a mode switch
// shows page 0: then page 0 does (the cursor record and the final cursor too).
TEST_F(ConsoleTest, DisplayPageInUse) {
  struct Case {
    platform::VideoMode mode;
    uint8_t rows;
    std::set<uint8_t> pages;
  } cases[] = {
      {{0x03, 80, 1, true}, 25, {1}},
      {{0x03, 80, 2, true}, 28, {0}},
      {{0x0D, 40, 1, false}, 25, {0}},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->setTextScreen(c.mode.columns, c.rows);
    m->mode = c.mode;
    start();
    m->pagesUsed.clear();
    printLine("Level");
    closeConsole();
    EXPECT_EQ(m->pagesUsed, c.pages)
        << "mode " << int(c.mode.mode) << ", page " << int(c.mode.page);
  }
}

TEST_F(ConsoleTest, OddRowCountIsSwitchedTo25Rows) {
  m->adapterKind = Adapter::vga;
  m->setTextScreen(80, 30);
  m->cursorState.row = 29;
  start();
  printLine("x");
  EXPECT_EQ(events({"setTextMode", "scrollUp"}), (std::vector<std::string>{"setTextMode 80x25"}));
  EXPECT_EQ(row(1), "x");
}

TEST_F(ConsoleTest, CloseShowsTheCursorAtThePrintPositionInItsStartShape) {
  screen(80, 25, 4, 1);
  m->cursorState.firstScanLine = 0x20;  // hidden at start
  m->cursorState.lastScanLine = 0;
  start();
  printText("Ready.");
  EXPECT_FALSE(m->cursorVisible);
  closeConsole();
  EXPECT_EQ(
      events({"releaseScreen", "setCursorPosition", "setCursorShape"}),
      (std::vector<std::string>{"releaseScreen", "setCursorPosition 3,6", "setCursorShape 6,7"}));
  EXPECT_TRUE(m->cursorVisible);
  EXPECT_EQ(m->recordRow, 3);
  EXPECT_EQ(m->recordColumn, 6);
}

TEST_F(ConsoleTest, AdvancePrintRowMovesDownWithoutScrolling) {
  struct Case {
    int cursorRow;
    Position after;
  } cases[] = {{5, {6, 1}}, {23, {24, 1}}, {24, {24, 1}}, {25, {24, 1}}};
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    screen(80, 25, c.cursorRow, 9);
    markRows(25, 25);
    start();
    advancePrintRow();
    EXPECT_EQ(printPosition(), c.after) << "cursor row " << c.cursorRow;
    EXPECT_TRUE(events(screenEffects()).empty());
  }
  printLine("after");  // the cursor row was the last: the pending scroll still comes first
  EXPECT_EQ(events({"scrollUp"}).size(), 2u);
  EXPECT_EQ(row(23), "after");
  EXPECT_EQ(row(25), marker(25));
}

// --- the standard-output path

TEST_F(ConsoleTest, IntegerItems) {
  struct Case {
    int16_t value;
    std::string item;
  } cases[] = {{0, " 0 "},          {1, " 1 "},         {69, " 69 "},  {-1, "-1 "},
               {-32768, "-32768 "}, {32767, " 32767 "}, {-10, "-10 "}, {10000, " 10000 "}};
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    start(false);
    printIntegerLine(c.value);
    EXPECT_EQ(m->handleOutput, c.item + "\r\n") << c.value;
  }
}

TEST_F(ConsoleTest, LabelAndValueAre21Bytes) {
  start(false);
  printText("Level was    : ");
  printIntegerLine(69);
  EXPECT_EQ(m->handleOutput, "Level was    :  69 \r\n");
  EXPECT_EQ(m->handleOutput.size(), 21u);
}

TEST_F(ConsoleTest, StandardOutputWritesLongItemsWholeAndBreaksBeforeTheNext) {
  struct Case {
    uint8_t columns;
    std::vector<std::string> texts;  // printText each; "\n" stands for printLine("")
    std::string output;
  } cases[] = {
      {80, {std::string(100, 'x'), "ab"}, std::string(100, 'x') + "\r\nab"},
      {80,
       {std::string(100, 'x'), "\n"},
       std::string(100, 'x') + "\r\n\r\n"},  // c > W: even empty does not fit
      {80, {std::string(70, 'x'), "0123456789"}, std::string(70, 'x') + "0123456789"},
      {80, {std::string(70, 'x'), "0123456789a"}, std::string(70, 'x') + "\r\n0123456789a"},
      {80, {std::string(80, 'x'), "\n", "b"}, std::string(80, 'x') + "\r\nb"},
      {40,
       {std::string(30, 'x'), std::string(15, 'y')},
       std::string(30, 'x') + "\r\n" + std::string(15, 'y')},
      {40, {std::string(36, 'x'), "\n"}, std::string(36, 'x') + "\r\n"},
      // the column counter has 8 bits: after 255 characters it says 255 columns are used,
      // after 256 it says none are
      {80, {std::string(255, 'x'), "ab"}, std::string(255, 'x') + "\r\nab"},
      {80, {std::string(256, 'x'), "ab"}, std::string(256, 'x') + "ab"},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    m->setTextScreen(c.columns, 25);
    start(false);
    for (const std::string& t : c.texts) {
      if (t == "\n") {
        printLine("");
      } else {
        printText(view(t));
      }
    }
    EXPECT_EQ(m->handleOutput, c.output) << c.texts.front().size() << " then " << c.texts.back();
  }
}

TEST_F(ConsoleTest, RedirectedOutputLeavesTheScreenAlone) {
  m->mode = {0x12, 80, 0, false};  // even a graphics mode and a cursor on the last row
  m->cursorState = {24, 5, 0x20, 0};
  std::vector<uint16_t> before = m->cells;
  start(false);
  printText("Level was    : ");
  printIntegerLine(3);
  printLine("");
  printLine(view(std::string(200, 'z')));
  advancePrintRow();
  closeConsole();
  EXPECT_TRUE(events(screenEffects()).empty());
  EXPECT_EQ(m->cells, before);
  EXPECT_EQ(m->cursorState.row, 24);
  EXPECT_EQ(m->cursorState.firstScanLine, 0x20);
  EXPECT_EQ(m->handleOutput, "Level was    :  3 \r\n\r\n" + std::string(200, 'z') + "\r\n");
}

// A device that fails while standard output is written (a printer out of paper, a drive
// that is not ready) ends the run with the error of the hardware-failure table.
TEST_F(ConsoleTest, HardwareFailureOnStandardOutputEndsTheRun) {
  struct Case {
    uint8_t code;
    bool onDiskDrive;
    uint16_t error;
  } cases[] = {
      {platform::critical_error::OUT_OF_PAPER, false, runtime_error::OUT_OF_PAPER},
      {platform::critical_error::WRITE_FAULT, false, runtime_error::DEVICE_FAULT},
      {platform::critical_error::NOT_READY, false, runtime_error::DEVICE_TIMEOUT},
      {platform::critical_error::NOT_READY, true, runtime_error::DISK_NOT_READY},
      {platform::critical_error::GENERAL_FAILURE, true, runtime_error::DEVICE_IO_ERROR},
  };
  for (const Case& c : cases) {
    m = &sim::freshMachine();
    start(false);
    printText("Level ");
    m->pendingWriteError = {true, c.code, c.onDiskDrive};
    EXPECT_EQ(sim::raisedBy([] { printLine("was"); }), c.error)
        << int(c.code) << " " << c.onDiskDrive;
    EXPECT_EQ(m->handleOutput, "Level w");  // nothing is written after the failing byte
  }
}

TEST_F(ConsoleTest, StandardOutputTest) {
  struct Case {
    uint16_t info;
    bool console;
  } cases[] = {
      {0x80 | 0x01 | 0x02 | 0x10, true},  // CON
      {0x80 | 0x02, true},
      {0x80 | 0x01, true},
      {0x80 | 0x04, false},  // NUL
      {0x80, false},         // a printer or serial port
      {0x0002, false},       // a file on drive C: the low bits are the drive
      {0, false},            // DOS refused
  };
  for (const Case& c : cases) {
    m->deviceInfoOf[1] = c.info;
    EXPECT_EQ(handleIsConsole(1), c.console) << std::hex << c.info;
  }
}

}  // namespace
