// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/text.h"

#include "platform/dos_names.h"
#include "services/error_report.h"
#include "services/service_entry.h"

namespace {

// The text space is a run of blocks, each a 4-byte header and its characters. The
// header's tag repeats the size in a form that tells used from free blocks, so that a
// damaged header is seen before it is trusted.
struct BlockHeader {
  uint16_t size;  // whole block, header included; always even
  uint16_t tag;
};
constexpr uint16_t HEADER_SIZE = sizeof(BlockHeader);
// The two marks are complements, so the two tags for one size differ in every bit. A block of 10
// bytes carries 0x5A50 when used and 0xA5AF when free.
constexpr uint16_t USED_MARK = 0x5A5A;
constexpr uint16_t FREE_MARK = 0xA5A5;

// Until setUpTextSpace runs, the size of 0 ends every walk at once, and an allocation raises
// OUT_OF_STRING_SPACE without touching the null start.
uint8_t* spaceStart = nullptr;
uint16_t spaceSize = 0;

BlockHeader* headerAt(uint16_t offset) {
  return reinterpret_cast<BlockHeader*>(spaceStart + offset);
}

// Meaningful only after checkHeader has passed the header: a damaged tag would simply read as "not
// free".
bool isFree(const BlockHeader* h) { return h->tag == (h->size ^ FREE_MARK); }

// A header is sound when its tag matches its size and the block ends inside the space.
void checkHeader(const BlockHeader* h, uint16_t offset) {
  bool tagOk = h->tag == (h->size ^ FREE_MARK) || h->tag == (h->size ^ USED_MARK);
  // The lower bound keeps the walks moving, since a size of 0 would leave the offset where it is
  // for ever. The upper bound keeps offset plus size within 16 bits.
  if (!tagOk || h->size < HEADER_SIZE || h->size > spaceSize - offset) {
    raiseRuntimeError(runtime_error::STRING_SPACE_CORRUPT);
  }
}

void markBlock(BlockHeader* h, uint16_t size, uint16_t mark) {
  h->size = size;
  h->tag = size ^ mark;
}

// First fit; free neighbours are merged while the space is walked.
uint8_t* allocateBlock(uint16_t length) {
  // Adds the header and rounds up to an even size, in 32 bits so that a large length cannot wrap.
  // Lengths 5 and 6 both need 10 bytes.
  uint32_t needed = (uint32_t{length} + HEADER_SIZE + 1) & ~uint32_t{1};
  uint16_t offset = 0;
  while (offset < spaceSize) {
    BlockHeader* h = headerAt(offset);
    checkHeader(h, offset);
    if (isFree(h)) {
      uint16_t next = offset + h->size;
      while (next < spaceSize) {
        BlockHeader* n = headerAt(next);
        checkHeader(n, next);
        if (!isFree(n)) break;
        // The merged size is written at once, so the merge lasts even if the block still proves
        // too small. The absorbed header stays behind as plain bytes that no later walk visits.
        markBlock(h, h->size + n->size, FREE_MARK);
        next = offset + h->size;
      }
      if (h->size >= needed) {
        uint16_t rest = h->size - static_cast<uint16_t>(needed);
        // Both sizes are even, so a rest below the header size is 0 or 2 bytes. It cannot carry a
        // header and stays in the used block: a need of 10 met by a block of 12 takes all 12.
        if (rest >= HEADER_SIZE) {
          markBlock(headerAt(offset + static_cast<uint16_t>(needed)), rest, FREE_MARK);
          markBlock(h, static_cast<uint16_t>(needed), USED_MARK);
        } else {
          markBlock(h, h->size, USED_MARK);
        }
        return spaceStart + offset + HEADER_SIZE;
      }
    }
    offset += h->size;
  }
  // Blocks never move, so this is reached even when the free bytes would suffice in total but lie
  // between used blocks.
  raiseRuntimeError(runtime_error::OUT_OF_STRING_SPACE);
}

// Takes the pointer that allocateBlock returned and steps back over the header. The block is only
// marked here; merging waits for the next allocateBlock that walks past it.
void freeBlock(uint8_t* chars) {
  uint16_t offset = static_cast<uint16_t>(chars - spaceStart) - HEADER_SIZE;
  BlockHeader* h = headerAt(offset);
  checkHeader(h, offset);
  if (isFree(h)) raiseRuntimeError(runtime_error::STRING_SPACE_CORRUPT);
  markBlock(h, h->size, FREE_MARK);
}

void copyChars(uint8_t* to, const uint8_t* from, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) to[i] = from[i];
}

// The caller keeps from + length within s. The characters are copied, so the result does not
// depend on the source's block.
Text piece(TextView s, uint16_t from, uint16_t length) {
  return Text(TextView(s.chars + from, length));
}

// a to z become A to Z. Under a double-byte character set the byte after a lead byte is the
// rest of its character, and stays as it is even where it reads as a letter.
void upperCaseInto(uint8_t* to, const uint8_t* from, uint16_t length) {
  const uint8_t* leadBytes = platform::machine().leadByteRanges();
  for (uint16_t i = 0; i < length; ++i) {
    to[i] = platform::upperCase(from[i]);
    // A lead byte at the very end, or one without a valid trail byte after it, counts as a single
    // character, so the next byte is converted as usual.
    if (platform::isLeadByte(leadBytes, from[i]) && i + 1 < length &&
        platform::isTrailByte(from[i + 1])) {
      ++i;
      to[i] = from[i];
    }
  }
}

}  // namespace

// Drops the last byte of an odd area and turns the rest into one free block. Any text still
// holding a block from before would lose it, so this comes before the first text.
void setUpTextSpace(platform::MemoryArea area) {
  spaceStart = area.start;
  spaceSize = area.size & ~uint16_t{1};
  if (spaceSize >= HEADER_SIZE) markBlock(headerAt(0), spaceSize, FREE_MARK);
  else spaceSize = 0;
}

uint16_t textSpaceInUse() {
  uint16_t inUse = 0;
  for (uint16_t offset = 0; offset < spaceSize;) {
    BlockHeader* h = headerAt(offset);
    checkHeader(h, offset);
    // Counts whole blocks, so rounding and unsplit rests are included: a text of 5 characters adds
    // at least 10.
    if (!isFree(h)) inUse += h->size;
    offset += h->size;
  }
  return inUse;
}

Text::Text(TextView source) {
  if (source.length > TEXT_LENGTH_MAX) raiseRuntimeError(runtime_error::OUT_OF_STRING_SPACE);
  // An empty text owns no block and keeps a null pointer, which the destructor and the move
  // assignment test before freeing.
  if (source.length == 0) return;
  chars_ = allocateBlock(source.length);
  length_ = source.length;
  copyChars(chars_, source.chars, source.length);
}

// The characters hold whatever the space held before, so the caller must fill all of them. For
// length 0, mutableChars() gives null.
Text Text::ofLength(uint16_t length) {
  if (length > TEXT_LENGTH_MAX) raiseRuntimeError(runtime_error::OUT_OF_STRING_SPACE);
  Text t;
  if (length == 0) return t;
  t.chars_ = allocateBlock(length);
  t.length_ = length;
  return t;
}

Text& Text::operator=(const Text& other) {
  // The copy is made before the old block is freed, so for a moment the space must hold both.
  if (this != &other) *this = Text(other);
  return *this;
}

Text& Text::operator=(Text&& other) {
  // Without this test, a move onto itself would free the block and then lose it. Clearing the
  // source below leaves one owner, so the block is not freed twice.
  if (this != &other) {
    if (chars_ != nullptr) freeBlock(chars_);
    chars_ = other.chars_;
    length_ = other.length_;
    other.chars_ = nullptr;
    other.length_ = 0;
  }
  return *this;
}

Text::~Text() {
  if (chars_ != nullptr) freeBlock(chars_);
}

SERVICE_CALLED_BY_TOOL(
    Text getCommandLine(), const uint8_t* tail = platform::machine().commandTail();
    uint16_t start = 0; while (start < platform::COMMAND_TAIL_MAX && tail[start] == ' ')++ start;
    uint16_t end = start;
    while (end < platform::COMMAND_TAIL_MAX && tail[end] != '\r' && tail[end] != 0)++ end;
    Text line = Text::ofLength(end - start);
    upperCaseInto(line.mutableChars(), tail + start, line.length()); return line;)

SERVICE_CALLED_BY_TOOL(int16_t textLength(TextView s), return static_cast<int16_t>(s.length);)

SERVICE_CALLED_BY_TOOL(
    bool textEquals(TextView a, TextView b), if (a.length != b.length) return false;
    for (uint16_t i = 0; i < a.length; ++i) {
      if (a.chars[i] != b.chars[i]) return false;
    } return true;)

SERVICE_CALLED_BY_TOOL(
    int16_t findText(TextView haystack, TextView needle), if (haystack.length == 0) return 0;
    if (needle.length == 0) return 1;
    for (uint16_t at = 0; at + needle.length <= haystack.length; ++at) {
      uint16_t i = 0;
      while (i < needle.length && haystack.chars[at + i] == needle.chars[i]) ++i;
      // Positions count from 1, leaving 0 for "not found": ".GAM" in "ROVAKE00.GAM" matches at
      // offset 8 and gives 9.
      if (i == needle.length) return static_cast<int16_t>(at + 1);
    } return 0;)

SERVICE_CALLED_BY_TOOL(Text leftText(TextView s, int16_t n),
                       if (n < 0) raiseRuntimeError(runtime_error::ILLEGAL_FUNCTION_CALL);
                       uint16_t count = static_cast<uint16_t>(n) < s.length
                                            ? static_cast<uint16_t>(n)
                                            : s.length;
                       return piece(s, 0, count);)

SERVICE_CALLED_BY_TOOL(Text rightText(TextView s, int16_t n),
                       if (n < 0) raiseRuntimeError(runtime_error::ILLEGAL_FUNCTION_CALL);
                       uint16_t count = static_cast<uint16_t>(n) < s.length
                                            ? static_cast<uint16_t>(n)
                                            : s.length;
                       return piece(s, s.length - count, count);)

SERVICE_CALLED_BY_TOOL(Text upperCaseText(TextView s), Text result = Text::ofLength(s.length);
                       upperCaseInto(result.mutableChars(), s.chars, s.length); return result;)

SERVICE_CALLED_BY_TOOL(Text trimTrailing(TextView s), uint16_t length = s.length;
                       while (length > 0 && s.chars[length - 1] == ' ')-- length;
                       return piece(s, 0, length);)
