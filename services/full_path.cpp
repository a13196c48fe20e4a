// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/full_path.h"

#include "platform/dos_names.h"

namespace {

namespace err = runtime_error;
using platform::isLeadByte;
using platform::isSeparator;
using platform::isTrailByte;
using platform::upperCase;

bool isForbiddenInName(uint8_t c) {
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|': return true;
    default: return c < 32;
  }
}

// The bytes that follow the first byte of a UTF-8 character; 0 for any other byte.
uint8_t utf8ContinuationsAfter(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return 0;
}

bool isUtf8Continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// The components of a full path as they are appended: 8.3 names, "." and "..". Where the
// system keeps names whole, a component that the rules cut is noted. A double-byte character
// is added whole: its trail byte is never read as a separator or any other rule's character.
class PathBuilder {
 public:
  PathBuilder(FullPathResult& r, platform::NameForm form, const uint8_t* leadBytes)
      : r_(r),
        utf8_(form == platform::NameForm::keptWholeUtf8),
        countsBytes_(form == platform::NameForm::cutToEightThree),
        leadBytes_(leadBytes) {}

  bool append(uint8_t c) {
    if (r_.length == FULL_PATH_MAX) return false;
    r_.path[r_.length++] = static_cast<char>(c);
    r_.path[r_.length] = 0;
    return true;
  }

  void startComponents() { startComponent(); }

  // One character of the name after the drive and directory; false for a bad name.
  bool add(uint8_t c) {
    // The rest of a UTF-8 character goes where its first byte went.
    if (continuationsLeft_ > 0 && isUtf8Continuation(c)) {
      --continuationsLeft_;
      return droppingCharacter_ || append(c);
    }
    continuationsLeft_ = utf8_ ? utf8ContinuationsAfter(c) : 0;
    droppingCharacter_ = false;
    if (isSeparator(c)) return append(c) && endComponent(false);
    if (isForbiddenInName(c)) return false;
    if (c == '*' || c == '?') wildcard_ = true;
    if (dots_ > 0) {
      if (c != '.' || dots_ == 2) return false;
      dots_ = 2;
      return append(c);
    }
    if (c == '.') {
      if (empty_) {
        dots_ = 1;
        empty_ = false;
        return append(c);
      }
      if (inExtension_) return false;
      inExtension_ = true;
      return append(c);
    }
    return addToName(&c, 1, 1);
  }

  // A double-byte character, both bytes as typed. DOS's 8.3 names hold bytes, so there it
  // takes two places; where names are kept whole it is one character.
  bool addDoubleByte(uint8_t lead, uint8_t trail) {
    continuationsLeft_ = 0;
    droppingCharacter_ = false;
    if (dots_ > 0) return false;
    const uint8_t bytes[2] = {lead, trail};
    return addToName(bytes, 2, countsBytes_ ? 2 : 1);
  }

  // Where the rules look for a separator in what was built, a trail byte is not one. The
  // backslash after the drive is found when no other is.
  uint8_t lastSeparatorBefore(uint8_t end) const {
    uint8_t found = 2;
    for (uint8_t i = 0; i < end; ++i) {
      uint8_t c = static_cast<uint8_t>(r_.path[i]);
      if (isSeparator(c)) {
        found = i;
      } else if (isLeadByte(leadBytes_, c) && i + 1 < end &&
                 isTrailByte(static_cast<uint8_t>(r_.path[i + 1]))) {
        ++i;
      }
    }
    return found;
  }

  // At a separator and at the end of the name (`last`): "." goes with the separator typed
  // after it, ".." with the component before it.
  bool endComponent(bool last) {
    if (cut_) (last ? fileCut : folderCut) = true;
    if (dots_ == 1) {
      r_.length = start_;
    } else if (dots_ == 2) {
      // The backslash after the drive (offset 2) stays.
      if (start_ <= 3) return false;
      r_.length = static_cast<uint8_t>(lastSeparatorBefore(static_cast<uint8_t>(start_ - 1)) + 1);
    }
    r_.path[r_.length] = 0;
    r_.lastComponentHasWildcard = dots_ == 0 && wildcard_;
    startComponent();
    return true;
  }

  // A component that the rules cut: a folder on the way, the last one.
  bool folderCut = false;
  bool fileCut = false;

 private:
  // One character of `count` bytes that takes `width` of the 8.3 places: a 9th place of the
  // name starts the extension, which drops what does not fit; a character is never split.
  bool addToName(const uint8_t* bytes, uint8_t count, uint8_t width) {
    if (!inExtension_ && nameCount_ + width > 8) {
      inExtension_ = true;
      cut_ = true;
      if (!append('.')) return false;
    }
    if (inExtension_) {
      if (extensionCount_ + width > 3) {  // dropped
        cut_ = true;
        droppingCharacter_ = true;
        return true;
      }
      extensionCount_ = static_cast<uint8_t>(extensionCount_ + width);
    } else {
      nameCount_ = static_cast<uint8_t>(nameCount_ + width);
    }
    empty_ = false;
    for (uint8_t i = 0; i < count; ++i) {
      if (!append(bytes[i])) return false;
    }
    return true;
  }

  void startComponent() {
    start_ = r_.length;
    nameCount_ = extensionCount_ = dots_ = 0;
    inExtension_ = wildcard_ = cut_ = false;
    empty_ = true;
  }

  FullPathResult& r_;
  const bool utf8_;
  const bool countsBytes_;
  const uint8_t* const leadBytes_;
  uint8_t start_ = 0;
  uint8_t nameCount_ = 0;  // places
  uint8_t extensionCount_ = 0;
  uint8_t dots_ = 0;  // 1 in a "." component, 2 in a ".." component
  bool inExtension_ = false;
  bool wildcard_ = false;
  bool empty_ = true;
  bool cut_ = false;               // a full stop put in, or characters dropped
  uint8_t continuationsLeft_ = 0;  // of the UTF-8 character being added
  bool droppingCharacter_ = false;
};

FullPathResult failedPath(RuntimeError error) {
  FullPathResult r;
  r.error = error;
  return r;
}

}  // namespace

FullPathResult buildFullPath(TextView name, DriveFacts& facts) {
  FullPathResult r;
  uint16_t at = 0;

  const uint8_t* leadBytes = facts.leadByteRanges();
  uint8_t letter;
  if (name.length >= 2 && name.chars[1] == ':' && !isLeadByte(leadBytes, name.chars[0])) {
    letter = upperCase(name.chars[0]);
    at = 2;
  } else {
    letter = static_cast<uint8_t>(facts.currentDrive() + platform::DRIVE_LETTER_OFFSET);
  }
  uint8_t drive = static_cast<uint8_t>(letter - platform::DRIVE_LETTER_OFFSET);
  if (drive == 0 || !facts.driveExists(drive)) return failedPath(err::DEVICE_UNAVAILABLE);
  platform::DirectoryText directory = {};
  bool fromCurrentDirectory = at == name.length || !isSeparator(name.chars[at]);
  if (fromCurrentDirectory && !facts.currentDirectory(drive, directory))
    return failedPath(err::DEVICE_UNAVAILABLE);
  directory[platform::DIRECTORY_MAX] = 0;
  platform::NameForm form = facts.nameForm();

  PathBuilder path(r, form, leadBytes);
  path.append(letter);
  path.append(':');
  if (fromCurrentDirectory) {
    path.append('\\');
    for (uint8_t i = 0; directory[i] != 0; ++i) path.append(static_cast<uint8_t>(directory[i]));
    if (path.lastSeparatorBefore(r.length) != r.length - 1) path.append('\\');
  }

  path.startComponents();
  for (; at < name.length; ++at) {
    uint8_t c = name.chars[at];
    if (isLeadByte(leadBytes, c)) {
      // A lead byte with no trail byte after it is no whole character.
      if (at + 1 == name.length || !isTrailByte(name.chars[at + 1]))
        return failedPath(err::BAD_FILE_NAME);
      ++at;
      if (!path.addDoubleByte(c, name.chars[at])) return failedPath(err::BAD_FILE_NAME);
    } else if (!path.add(upperCase(c))) {
      return failedPath(err::BAD_FILE_NAME);
    }
  }
  if (!path.endComponent(true)) return failedPath(err::BAD_FILE_NAME);
  if (form != platform::NameForm::cutToEightThree) {
    r.cutNameAnswer = path.folderCut ? err::PATH_NOT_FOUND : path.fileCut ? err::FILE_NOT_FOUND : 0;
  }
  return r;
}
