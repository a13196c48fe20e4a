// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/error_report.h"

#include "platform/machine.h"
#include "services/console.h"
#include "services/service_entry.h"
#include "services/startup.h"

namespace {

// Ends a run that has failed: a raising function records the error code, the address to blame and
// status 255, then the report writes the message, the module name and that address and hands over
// to the common end. The texts come from a byte catalogue that is built at compile time and
// searched from its start by id. Code, status and location are shared variables, so they have to
// be set before the report reads them. Failures met before the services are ready leave through
// failStartUp instead.
struct MessageEntry {
  MessageId id;
  const char* text;
};

// The message of a run-time error number.
constexpr MessageId inClass(RuntimeError code) { return message_id::RUNTIME_ERROR_CLASS | code; }

// Ordered by id; a lookup takes the first entry that matches. Numbers and start-up messages
// that this program never writes have texts all the same, so the catalogue is complete.
constexpr MessageEntry MESSAGE_ENTRIES[] = {
    {0x1002, "Statement not understood"},
    {0x1003, "Return without a call"},
    {0x1004, "No more data to read"},
    {inClass(runtime_error::ILLEGAL_FUNCTION_CALL), "Illegal function call"},
    {inClass(runtime_error::OVERFLOW), "Overflow"},
    {inClass(runtime_error::OUT_OF_MEMORY), "Out of memory"},
    {0x1009, "Index out of range"},
    {0x100A, "Defined twice"},
    {inClass(runtime_error::DIVISION_BY_ZERO), "Division by zero"},
    {inClass(runtime_error::TYPE_MISMATCH), "Type mismatch"},
    {inClass(runtime_error::OUT_OF_STRING_SPACE), "Out of string space"},
    {0x1010, "Text expression too complex"},
    {0x1013, "Error handler did not resume"},
    {0x1014, "Resume without an error"},
    {inClass(runtime_error::DEVICE_TIMEOUT), "Device timeout"},
    {inClass(runtime_error::DEVICE_FAULT), "Device fault"},
    {inClass(runtime_error::OUT_OF_PAPER), "Out of paper"},
    {0x1028, "Variable expected"},
    {0x1032, "Record field too long"},
    {0x1033, "Internal error"},
    {inClass(runtime_error::BAD_FILE_NAME_OR_NUMBER), "Bad file name or number"},
    {inClass(runtime_error::FILE_NOT_FOUND), "File not found"},
    {0x1036, "Wrong file mode"},
    {inClass(runtime_error::FILE_ALREADY_OPEN), "File already open"},
    {0x1038, "Record fields in use"},
    {inClass(runtime_error::DEVICE_IO_ERROR), "Device I/O error"},
    {0x103A, "File exists already"},
    {0x103B, "Wrong record length"},
    {inClass(runtime_error::DISK_FULL), "Disk full"},
    {0x103E, "Read past end of file"},
    {inClass(runtime_error::BAD_RECORD_NUMBER), "Bad record number"},
    {inClass(runtime_error::BAD_FILE_NAME), "Bad file name"},
    {inClass(runtime_error::TOO_MANY_FILES), "Too many files"},
    {inClass(runtime_error::DEVICE_UNAVAILABLE), "Device unavailable"},
    {0x1045, "Serial buffer overflow"},
    {inClass(runtime_error::PERMISSION_DENIED), "Permission denied"},
    {inClass(runtime_error::DISK_NOT_READY), "Disk not ready"},
    {inClass(runtime_error::DISK_MEDIA_ERROR), "Disk-media error"},
    {0x1049, "Feature not available"},
    {0x104A, "Rename to another disk"},
    {inClass(runtime_error::PATH_FILE_ACCESS_ERROR), "Path/File access error"},
    {inClass(runtime_error::PATH_NOT_FOUND), "Path not found"},
    {0x1050, "Feature not supported"},
    {message_id::UNPRINTABLE_ERROR, "Unprintable error"},
    {message_id::HIT_ANY_KEY, "Hit any key to return to system"},
    {message_id::IN, " in "},
    {message_id::MODULE, "module "},
    {message_id::AT_ADDRESS, " at address "},
    {runtime_error::STRING_SPACE_CORRUPT, "String space corrupt"},
    {runtime_error::OUT_OF_STACK_SPACE, "Out of stack space"},
    {runtime_error::DOS_MEMORY_ARENA_ERROR, "DOS memory-arena error"},
    {runtime_error::FAR_HEAP_CORRUPT, "Far heap corrupt"},
    {0x9A00, "R6000\r\n- stack exhausted"},
    {0x9A02, "R6002\r\n- floating-point support not loaded"},
    {0x9A03, "R6003\r\n- integer divide by 0"},
    {message_id::DOS_TOO_OLD, "R6004\r\n- DOS 2.10 or later required"},
    // Written by the processor check in platform/dos/start.S, which holds its own copy.
    {0x9A05, "R6005\r\n- 386 or later required"},
    {0x9A08, "R6008\r\n- not enough room for arguments"},
    {0x9A09, "R6009\r\n- not enough room for environment"},
    {0x9A0C, "R6012\r\n- bad near pointer use"},
    {0x9A0D, "R6013\r\n- bad far pointer use"},
    {0x9A0E, "R6014\r\n- Ctrl-Break during start-up"},
    {0x9A0F, "R6015\r\n- unexpected interrupt"},
    {message_id::STARTUP_LEAD_IN, "\r\nrun-time error "},
};

constexpr size_t lengthOf(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Has to count the very bytes that buildCatalogue writes: two for the id, the text, one closing
// zero. "Overflow" takes 2 + 8 + 1 = 11. Counting too few makes the constant evaluation write out
// of bounds, which does not compile.
constexpr size_t catalogueSize() {
  size_t n = 2;  // the closing id
  for (const MessageEntry& e : MESSAGE_ENTRIES) n += 2 + lengthOf(e.text) + 1;
  return n;
}

struct Catalogue {
  uint8_t bytes[catalogueSize()];
};

constexpr Catalogue buildCatalogue() {
  Catalogue c{};
  size_t at = 0;
  // Low byte first, so 0x1006 is stored as 06 10, the order in which findMessage puts it together
  // again.
  auto putId = [&](MessageId id) {
    c.bytes[at++] = static_cast<uint8_t>(id & 0xFF);
    c.bytes[at++] = static_cast<uint8_t>(id >> 8);
  };
  for (const MessageEntry& e : MESSAGE_ENTRIES) {
    putId(e.id);
    for (const char* t = e.text; *t != 0; ++t) c.bytes[at++] = static_cast<uint8_t>(*t);
    c.bytes[at++] = 0;
  }
  // The closing id has no text after it. It is what stops a search for an id without an entry, so
  // no entry may use 0xFFFF itself.
  putId(message_id::END_OF_CATALOGUE);
  return c;
}

constexpr Catalogue CATALOGUE = buildCatalogue();

RuntimeError errorCode = 0;
uint8_t status = 0;
platform::CodeAddress location{};

void writeCharacter(uint8_t c) { platform::machine().directConsoleOutput(c); }

// Highest digit first and always four digits, leading zeros included: 0x0040 is written as "0040".
void writeHex(uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t digit = static_cast<uint8_t>((value >> shift) & 0xF);
    writeCharacter(static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' + digit - 10));
  }
}

// The code and location are stored before the report starts, because reportRuntimeError takes no
// arguments and reads both from the shared variables.
[[noreturn]] void raiseAt(RuntimeError code, const void* toolSite) {
  if (!servicesReady()) failStartUp(code);
  errorCode = code;
  location = platform::machine().codeAddress(toolSite);
  platform::machine().resetFloatingPoint();
  status = 255;
  reportRuntimeError();
}

}  // namespace

const uint8_t* const runtimeMessages = CATALOGUE.bytes;

// The pointer returned leads into the catalogue itself, just past the id, so the text stays valid
// for the whole run and must not be freed.
const uint8_t* findMessage(MessageId id) {
  const uint8_t* at = runtimeMessages;
  for (;;) {
    MessageId entry = static_cast<MessageId>(at[0] | at[1] << 8);
    if (entry == message_id::END_OF_CATALOGUE) return nullptr;
    at += 2;
    if (entry == id) return at;
    while (*at != 0) ++at;
    // Steps over the closing zero to the next id. Texts differ in length, so entries can only be
    // reached by walking through those before them.
    ++at;
  }
}

void writeMessage(MessageId id) {
  // Error number 11 becomes 0x100B; ids such as 0x8008 or 0x9007 already carry a class and stay as
  // they are.
  if ((id >> 8) == 0) id |= message_id::RUNTIME_ERROR_CLASS;
  const uint8_t* text = findMessage(id);
  // This fallback needs its entry in the catalogue: without it, text would still be null in the
  // loop below.
  if (text == nullptr) text = findMessage(message_id::UNPRINTABLE_ERROR);
  for (; *text != 0; ++text) writeCharacter(*text);
}

void writeLineEnd() {
  writeCharacter(13);
  writeCharacter(10);
  // The two bytes above bypass the console's own printing, so its recorded row and column have to
  // be moved separately.
  advancePrintRow();
}

void raiseRuntimeError(RuntimeError code) { raiseAt(code, ServiceEntry::toolCallSite()); }

void raiseForTrap(platform::Trap trap, const void* faultAddress) {
  using platform::Trap;
  bool inService = ServiceEntry::inService();
  RuntimeError code = runtime_error::ILLEGAL_FUNCTION_CALL;
  switch (trap) {
    case Trap::divideError:
    case Trap::floatDivideByZero: code = runtime_error::DIVISION_BY_ZERO; break;
    case Trap::overflow:
      code = inService ? runtime_error::ILLEGAL_FUNCTION_CALL : runtime_error::OVERFLOW;
      break;
    case Trap::floatInvalid:
    case Trap::floatOverflow: code = runtime_error::OVERFLOW; break;
    case Trap::floatStackFault: code = runtime_error::ILLEGAL_FUNCTION_CALL; break;
  }
  // A fault in the tool's own code is reported where it happened; one inside a service at
  // the tool's call into that service, as every other failure.
  raiseAt(code, inService ? ServiceEntry::toolCallSite() : faultAddress);
}

void reportRuntimeError() {
  writeLineEnd();
  writeMessage(errorCode);
  // Out of stack space (0x9007) is below the limit of 0x9800 and still gets its location; 0x9803
  // gets its text alone.
  if (errorCode < message_id::FIRST_MEMORY_CONDITION) {
    writeMessage(message_id::IN);
    writeMessage(message_id::MODULE);
    // The eighth character is a blank and the next message starts with one, hence the two blanks
    // before "at address".
    for (int i = 0; i < 8; ++i) writeCharacter(static_cast<uint8_t>(MODULE_NAME[i]));
    writeMessage(message_id::AT_ADDRESS);
    writeHex(location.base);
    writeCharacter(':');
    writeHex(location.offset);
  }
  writeLineEnd();
  finishProgram();
}

RuntimeError currentErrorCode() { return errorCode; }
uint8_t exitStatus() { return status; }
platform::CodeAddress errorLocation() { return location; }
// Leaves the status and location alone, unlike resetErrorState.
void clearErrorCode() { errorCode = 0; }
void resetErrorState() {
  errorCode = 0;
  status = 0;
  location = {};
}
// Only stores: nothing is written, and the location keeps its earlier value.
void setStartUpFailure(RuntimeError code) {
  errorCode = code;
  status = 255;
}
