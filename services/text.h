// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Texts: byte strings of 0 to 32767 characters, held as values in the text space.
//
//   Text name = upperCaseText("rovake00.gam");   // "ROVAKE00.GAM", its own copy
//   if (textEquals(name, "ROVAKE00.GAM")) ...
//
// A `TextView` names characters without owning them (literals, the command tail);
// every service that gives a text gives a `Text`, which owns a block of the text space
// and gives it back when it is dropped or overwritten.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

inline constexpr uint16_t TEXT_LENGTH_MAX = 32767;

struct TextView {
  const uint8_t* chars = nullptr;
  uint16_t length = 0;

  constexpr TextView() = default;
  constexpr TextView(const uint8_t* c, uint16_t n) : chars(c), length(n) {}
  template <uint16_t N>
  TextView(const char (&literal)[N])  // NOLINT: literals convert implicitly
      : chars(reinterpret_cast<const uint8_t*>(literal)), length(N - 1) {}
};

class Text {
 public:
  constexpr Text() = default;
  // Copies the characters into the text space; raises OUT_OF_STRING_SPACE when there is no room.
  explicit Text(TextView source);
  Text(const Text& other) : Text(other.view()) {}
  Text(Text&& other) : chars_(other.chars_), length_(other.length_) {
    other.chars_ = nullptr;
    other.length_ = 0;
  }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other);
  ~Text();

  uint16_t length() const { return length_; }
  const uint8_t* chars() const { return chars_; }
  TextView view() const { return TextView(chars_, length_); }
  operator TextView() const { return view(); }  // NOLINT: a text is readable as a view

  // A new text of `length` characters for a service to fill in; raises OUT_OF_STRING_SPACE
  // when there is no room.
  static Text ofLength(uint16_t length);
  uint8_t* mutableChars() { return chars_; }

 private:
  uint8_t* chars_ = nullptr;
  uint16_t length_ = 0;
};

// The text space: one area handed over at start-up, shared by every Text.
void setUpTextSpace(platform::MemoryArea area);
uint16_t textSpaceInUse();  // bytes held by live texts and their block headers

// Services used by the tool. Those that give a text may raise OUT_OF_STRING_SPACE.
Text getCommandLine();
int16_t textLength(TextView s);
bool textEquals(TextView a, TextView b);
int16_t findText(TextView haystack, TextView needle);
Text leftText(TextView s, int16_t n);   // raises ILLEGAL_FUNCTION_CALL for n < 0
Text rightText(TextView s, int16_t n);  // raises ILLEGAL_FUNCTION_CALL for n < 0
Text upperCaseText(TextView s);
Text trimTrailing(TextView s);
