// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The text services and the text space.
#include "services/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "services/error_report.h"
#include "tests/sim/sim_machine.h"

namespace {

TextView view(const std::string& s) {
  return TextView(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()));
}

std::string str(const Text& t) {
  return std::string(reinterpret_cast<const char*>(t.chars()), t.length());
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { machine = &sim::freshMachine(); }
  sim::SimMachine* machine = nullptr;
};

TEST_F(TextTest, CommandLineSkipsLeadingBlanksAndUpperCasesLettersOnly) {
  struct Case {
    std::string tail;
    std::string line;
  } cases[] = {
      {"", ""},
      {"    ", ""},
      {" rovake00.gam 5", "ROVAKE00.GAM 5"},
      {"  a  b  ", "A  B  "},                    // inner and trailing blanks stay
      {"\trovake00.gam 5", "\tROVAKE00.GAM 5"},  // a leading tab is no blank
      {" \x84\xe4z{", "\x84\xe4Z{"},             // bytes above 127 and punctuation unchanged
      {" ab\0cd", "AB"},                         // a zero byte ends the tail
      {std::string(200, ' '), ""},               // blanks to the tail's end
  };
  for (const Case& c : cases) {
    machine->tail = c.tail;
    EXPECT_EQ(str(getCommandLine()), c.line) << "tail '" << c.tail << "'";
  }
}

TEST_F(TextTest, CommandLineEndsAtCarriageReturnAndAt127Characters) {
  machine->tail = std::string(" ab\rcd");
  EXPECT_EQ(str(getCommandLine()), "AB");
  machine->tail = " " + std::string(200, 'x');  // no CR within the 127 bytes of the tail
  EXPECT_EQ(str(getCommandLine()), std::string(126, 'X'));
}

// Under code page 932 a trail byte can read as a letter (テ is 83 65, and 83 45 is ウ): it is
// part of its character and keeps its case, so the name typed stays the name opened.
TEST_F(TextTest, TrailBytesOfDoubleByteCharactersKeepTheirCase) {
  struct Case {
    std::string typed, upperCased;
  } cases[] = {
      {"rovake\x83\x65.gam 5", "ROVAKE\x83\x65.GAM 5"},
      {"\x83\x83\x65",
       "\x83\x83"
       "E"},                 // the second 83 is the trail byte, 65 a letter again
      {"\x83 a", "\x83 A"},  // a blank is no trail byte
      {"ab\x83", "AB\x83"},  // a lead byte at the end
      {"\x9f\x61\xe0\x61\xfc\x61\xa0\x61", "\x9f\x61\xe0\x61\xfc\x61\xa0\x41"},  // range ends
  };
  machine->leadBytes = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  for (const Case& c : cases) {
    machine->tail = " " + c.typed;
    EXPECT_EQ(str(getCommandLine()), c.upperCased) << c.typed;
    EXPECT_EQ(str(upperCaseText(view(c.typed))), c.upperCased) << c.typed;
  }
  // A single-byte character set upper-cases the same bytes as DOS does.
  machine->leadBytes = {0, 0};
  EXPECT_EQ(str(upperCaseText("\x83\x65")), "\x83\x45");
}

TEST_F(TextTest, FindText) {
  struct Case {
    std::string haystack, needle;
    int16_t position;
  } cases[] = {
      {"ABC", "", 1},      {"", "A", 0},       {"", "", 0},      {"A B C", " ", 2},
      {"ABCABC", "CA", 3}, {"ABC", "ABCD", 0}, {"AAB", "AB", 2}, {"ABC", "c", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findText(view(c.haystack), view(c.needle)), c.position)
        << c.haystack << " / " << c.needle;
  }
}

TEST_F(TextTest, LeftAndRightText) {
  struct Case {
    std::string s;
    int16_t n;
    std::string left, right;
  } cases[] = {
      {"ABC", 5, "ABC", "ABC"}, {"ABC", 0, "", ""}, {"ABC", 2, "AB", "BC"},
      {"ABC", 7, "ABC", "ABC"}, {"", 3, "", ""},    {"ABC", 3, "ABC", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(leftText(view(c.s), c.n)), c.left) << c.s << " " << c.n;
    EXPECT_EQ(str(rightText(view(c.s), c.n)), c.right) << c.s << " " << c.n;
  }
}

TEST_F(TextTest, NegativeCountIsAnIllegalFunctionCall) {
  EXPECT_EQ(sim::raisedBy([] { leftText("ABC", -1); }), runtime_error::ILLEGAL_FUNCTION_CALL);
  sim::freshMachine();
  EXPECT_EQ(sim::raisedBy([] { rightText("ABC", -1); }), runtime_error::ILLEGAL_FUNCTION_CALL);
}

TEST_F(TextTest, UpperCaseTrimAndEquality) {
  EXPECT_EQ(str(upperCaseText("rovake00.gam \xe4z")), "ROVAKE00.GAM \xe4Z");
  EXPECT_EQ(str(trimTrailing("AB  ")), "AB");
  EXPECT_EQ(str(trimTrailing("   ")), "");
  EXPECT_EQ(str(trimTrailing("AB\t")), "AB\t");
  EXPECT_EQ(str(trimTrailing(" A B ")), " A B");
  EXPECT_FALSE(textEquals("ABC", "abc"));
  EXPECT_FALSE(textEquals("AB", "AB "));
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_TRUE(textEquals("AB", "AB"));
  EXPECT_EQ(textLength("ROVAKE00.GAM 5"), 14);
}

TEST_F(TextTest, TextsAreValuesThatGiveTheirSpaceBack) {
  uint16_t before = textSpaceInUse();
  {
    Text a(TextView("HELLO"));
    Text b = a;  // its own copy
    EXPECT_NE(a.chars(), b.chars());
    b = upperCaseText("bye");
    a = b;
    EXPECT_EQ(str(a), "BYE");
    EXPECT_EQ(str(b), "BYE");
  }
  EXPECT_EQ(textSpaceInUse(), before);
}

TEST_F(TextTest, LongestTextFitsAndFreedSpaceIsReused) {
  std::string longest(TEXT_LENGTH_MAX, 'x');
  std::string half(20000, 'y');
  for (int round = 0; round < 4; ++round) {  // a leak would run out of room by the second round
    Text a(view(longest));
    EXPECT_EQ(a.length(), TEXT_LENGTH_MAX);
    a = Text(view(half));
    a = upperCaseText(a);  // the new text is made before the old one is dropped
    EXPECT_EQ(str(a), std::string(20000, 'Y'));
  }
}

TEST_F(TextTest, FullTextSpaceIsOutOfStringSpace) {
  machine->textSpaceSize = 64;
  setUpTextSpace(machine->textSpaceArea());
  Text kept(TextView("0123456789012345678901234567890123456789"));
  EXPECT_EQ(sim::raisedBy([] { upperCaseText("0123456789012345678901234567890123456789"); }),
            runtime_error::OUT_OF_STRING_SPACE);
}

TEST_F(TextTest, TooLongTextIsOutOfStringSpace) {
  std::string tooLong(TEXT_LENGTH_MAX + 1, 'x');
  EXPECT_EQ(sim::raisedBy([&] { upperCaseText(view(tooLong)); }),
            runtime_error::OUT_OF_STRING_SPACE);
}

// A damaged block header must be noticed before it is trusted.
TEST_F(TextTest, DamagedTextSpaceIsStringSpaceCorrupt) {
  Text a(TextView("ABCD"));
  machine->textSpace[0] ^= 0x10;  // the size field of the first block
  EXPECT_EQ(sim::raisedBy([] { upperCaseText("x"); }), runtime_error::STRING_SPACE_CORRUPT);
  machine->textSpace[0] ^= 0x10;  // mended, so that dropping `a` finds its block sound
}

// A space too small for one block header holds no text, however short.
TEST_F(TextTest, TextSpaceSmallerThanAHeaderHoldsNothing) {
  for (uint16_t size : {0, 1, 3}) {
    machine->textSpaceSize = size;
    setUpTextSpace(machine->textSpaceArea());
    EXPECT_EQ(textSpaceInUse(), 0) << size;
    EXPECT_EQ(sim::raisedBy([] { upperCaseText("x"); }), runtime_error::OUT_OF_STRING_SPACE)
        << size;
  }
}

// A header whose tag matches a size that cannot be: smaller than a header (the walk would
// never move on) or past the space's end.
TEST_F(TextTest, BlockOfImpossibleSizeIsStringSpaceCorrupt) {
  uint8_t kept[4];
  std::copy(machine->textSpace, machine->textSpace + 4, kept);
  for (uint16_t size : {uint16_t{2}, uint16_t(machine->textSpaceSize + 2)}) {
    const uint16_t tag = size ^ 0xA5A5;  // a free block's tag
    machine->textSpace[0] = size & 0xFF;
    machine->textSpace[1] = size >> 8;
    machine->textSpace[2] = tag & 0xFF;
    machine->textSpace[3] = tag >> 8;
    EXPECT_EQ(sim::raisedBy([] { upperCaseText("x"); }), runtime_error::STRING_SPACE_CORRUPT)
        << size;
  }
  std::copy(kept, kept + 4, machine->textSpace);
}

// A block given back twice is noticed.
TEST_F(TextTest, TextWhoseBlockIsAlreadyFreeIsStringSpaceCorrupt) {
  Text a(TextView("ABCD"));
  uint8_t* header = machine->textSpace;
  uint8_t usedTag[2] = {header[2], header[3]};
  uint16_t freeTag = uint16_t(header[0] | header[1] << 8) ^ 0xA5A5;
  header[2] = freeTag & 0xFF;
  header[3] = freeTag >> 8;
  EXPECT_EQ(sim::raisedBy([&] { a = Text(); }), runtime_error::STRING_SPACE_CORRUPT);
  header[2] = usedTag[0];  // mended, so that dropping `a` finds its block sound
  header[3] = usedTag[1];
}

TEST_F(TextTest, InUseCountsHeldBlocksAndSelfAssignmentKeepsTheText) {
  uint16_t before = textSpaceInUse();
  Text a(TextView("HELLO"));
  EXPECT_EQ(textSpaceInUse(), before + 10);  // a 4-byte header and 5 characters, made even
  Text& same = a;
  a = same;
  EXPECT_EQ(str(a), "HELLO");
  a = std::move(same);
  EXPECT_EQ(str(a), "HELLO");
  EXPECT_EQ(textSpaceInUse(), before + 10);
}

TEST_F(TextTest, TooLongTextMadeFromAViewIsOutOfStringSpace) {
  std::string tooLong(TEXT_LENGTH_MAX + 1, 'x');
  EXPECT_EQ(sim::raisedBy([&] { Text t(view(tooLong)); }), runtime_error::OUT_OF_STRING_SPACE);
}

}  // namespace
