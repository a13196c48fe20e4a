// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The machine interface: what the run-time services ask of DOS, the BIOS and the
// processor, in the machine's own terms (DOS answer codes, handles, video modes, cells).
// Implementations: platform/linux (Linux on every processor), platform/dos (real-mode DOS),
// platform/windows, platform/web (the page), and tests/sim (the tests' in-memory PC).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// A critical-error notification that came while a DOS call ran (INT 24h on DOS, a
// device errno on the host). The DOS call itself then fails.
struct CriticalError {
  bool happened = false;
  uint8_t code = 0;          // one of the critical_error codes, below
  bool onDiskDrive = false;  // false: a character device
};

// The answer of a DOS call: carry set means `error` holds the DOS error code;
// otherwise `value` holds the result (a handle, a drive number, a byte count).
struct DosAnswer {
  bool failed = false;
  uint16_t error = 0;
  uint16_t value = 0;
  CriticalError critical;
};

namespace dos_error {
inline constexpr uint16_t INVALID_FUNCTION = 1;
inline constexpr uint16_t FILE_NOT_FOUND = 2;
inline constexpr uint16_t PATH_NOT_FOUND = 3;
inline constexpr uint16_t TOO_MANY_OPEN_FILES = 4;
inline constexpr uint16_t ACCESS_DENIED = 5;
inline constexpr uint16_t INVALID_HANDLE = 6;
inline constexpr uint16_t ARENA_DESTROYED = 7;
inline constexpr uint16_t INSUFFICIENT_MEMORY = 8;
inline constexpr uint16_t INVALID_DRIVE = 15;
inline constexpr uint16_t GENERAL_FAILURE = 31;
inline constexpr uint16_t SHARING_VIOLATION = 32;
inline constexpr uint16_t LOCK_VIOLATION = 33;
inline constexpr uint16_t FILE_EXISTS = 80;
inline constexpr uint16_t CANNOT_MAKE_DIRECTORY_ENTRY = 82;
inline constexpr uint16_t FAIL_ON_CRITICAL_ERROR = 83;
}  // namespace dos_error

// Critical-error codes (the low byte of DI in the INT 24h handler).
namespace critical_error {
inline constexpr uint8_t WRITE_PROTECTED = 0;
inline constexpr uint8_t UNKNOWN_UNIT = 1;
inline constexpr uint8_t NOT_READY = 2;
inline constexpr uint8_t UNKNOWN_MEDIA = 7;
inline constexpr uint8_t OUT_OF_PAPER = 9;
inline constexpr uint8_t WRITE_FAULT = 10;
inline constexpr uint8_t GENERAL_FAILURE = 12;
}  // namespace critical_error

namespace access_mode {
inline constexpr uint8_t READ_ONLY = 0;
inline constexpr uint8_t WRITE_ONLY = 1;
inline constexpr uint8_t READ_WRITE = 2;
}  // namespace access_mode

// The standard handles that DOS opens for every program.
inline constexpr uint16_t STANDARD_INPUT = 0;
inline constexpr uint16_t STANDARD_OUTPUT = 1;

// Device information bits of DOS function 4400h.
namespace device_info {
inline constexpr uint16_t CONSOLE_INPUT = 0x01;
inline constexpr uint16_t CONSOLE_OUTPUT = 0x02;
inline constexpr uint16_t IS_CHARACTER_DEVICE = 0x80;
}  // namespace device_info

// Where a return address lies in the tool's code: a code base (a real-mode segment on
// DOS) that stays the same for the whole run, and an offset that tells call sites apart.
struct CodeAddress {
  uint16_t base = 0;
  uint16_t offset = 0;
};

struct MemoryArea {
  uint8_t* start = nullptr;
  uint16_t size = 0;
};

// Processor and floating-point faults, as the traps see them. Whether an overflow came
// from the tool's own code or from inside a service is the services' to tell.
enum class Trap : uint8_t {
  divideError,  // INT 0 / SIGFPE integer divide
  overflow,     // INT 4 (INTO) / SIGFPE integer overflow
  floatInvalid,
  floatDivideByZero,
  floatOverflow,
  floatStackFault,  // and any other fault of the floating-point support
};
// Called at the point of the fault with the address the fault was taken at; never returns.
using TrapHandler = void (*)(Trap, const void* faultAddress);

// The display adapter. A terminal (the host's screen) has any number of rows and no palette.
enum class Adapter : uint8_t { monochrome, cga, ega, vga, terminal };

struct VideoMode {
  uint8_t mode = 3;
  uint8_t columns = 80;
  uint8_t page = 0;
  bool isText = true;
};

// Cursor as the BIOS keeps it: 0-based row and column, and the shape as scan lines.
struct Cursor {
  uint8_t row = 0;
  uint8_t column = 0;
  uint8_t firstScanLine = 6;
  uint8_t lastScanLine = 7;
};

// How the system keeps the names that the full-path rules make of the names typed.
enum class NameForm : uint8_t {
  // DOS's own: a name longer than 8.3 is cut to 8.3, and the entry of that name is the one meant.
  cutToEightThree,
  // The system holds long names beside short ones, so a cut name may be another entry: a name
  // that the rules would cut is refused. Each byte is a character.
  keptWhole,
  // As keptWhole, in UTF-8: the bytes of one character count as one character.
  keptWholeUtf8,
};

// The lead bytes of the system's double-byte character set, in DOS's form (INT 21h function
// 6300h): pairs of the first and last byte of a range, ended by a pair of zeros. A lead byte
// and the byte after it are one character; a single-byte character set has no range.
inline constexpr uint8_t NO_LEAD_BYTES[2] = {0, 0};

inline constexpr uint16_t ENVIRONMENT_SIZE_MAX = 32768;  // DOS's limit for an environment block
inline constexpr uint16_t COMMAND_TAIL_MAX = 127;  // DOS's room for a command tail, before its CR
// DOS numbers the drives from 1, A:: a drive's number and this make its letter.
inline constexpr uint8_t DRIVE_LETTER_OFFSET = 'A' - 1;
// A drive's current directory as DOS gives it: at most 64 bytes and the ending zero.
inline constexpr uint16_t DIRECTORY_MAX = 64;
using DirectoryText = char[DIRECTORY_MAX + 1];

class Machine {
 public:
  // --- process
  virtual uint16_t dosVersion() = 0;  // major in the high byte, minor in the low byte
  // The command tail as DOS hands it over (PSP offset 81h): up to COMMAND_TAIL_MAX bytes,
  // ended by CR.
  virtual const uint8_t* commandTail() = 0;
  // A byte of the environment block ("NAME=value" entries, each ended by a zero byte; an
  // empty entry ends the block); zero at and past ENVIRONMENT_SIZE_MAX.
  virtual uint8_t environmentByte(uint16_t offset) = 0;
  virtual uint16_t equipmentWord() = 0;
  virtual CodeAddress codeAddress(const void* returnAddress) = 0;
  [[noreturn]] virtual void terminate(uint8_t status) = 0;  // DOS 4Ch
  [[noreturn]] virtual void terminateOldStyle() = 0;        // INT 20h: no return code

  // --- memory
  virtual DosAnswer trimMemoryBlock() = 0;  // shrink to what the program occupies
  virtual DosAnswer growMemoryBlock() = 0;  // grow to all that DOS can give
  virtual MemoryArea textSpaceArea() = 0;   // valid after growMemoryBlock
  virtual bool stackHasRoom(uint16_t bytes) = 0;

  // --- traps, handlers, floating point
  virtual void saveDivideTrap() = 0;  // the first copy, put back last of all
  virtual void setUpFloatingPoint(bool useCoprocessor, TrapHandler onFault) = 0;
  virtual void resetFloatingPoint() = 0;     // clear registers and status, control word 0x1332
  virtual void giveBackFloatingPoint() = 0;  // also puts back the first divide-trap copy
  virtual void installBreakHandler() = 0;    // a Ctrl-C handler that does nothing
  virtual void takeOverTraps(TrapHandler onTrap) = 0;  // divide error, overflow, critical error
  virtual void giveBackTraps() = 0;
  virtual uint8_t breakChecking() = 0;  // extended Ctrl-Break checking: 0 off, 1 on
  virtual void setBreakChecking(uint8_t on) = 0;

  // --- console and keyboard
  virtual uint16_t deviceInfo(uint16_t handle) = 0;           // 0 when DOS refuses
  virtual void writeByte(uint16_t handle, uint8_t byte) = 0;  // result not examined
  // A critical error met by the last writeByte (a device fault on the standard-output path).
  virtual CriticalError takeCriticalError() = 0;
  virtual void directConsoleOutput(uint8_t character) = 0;  // DOS 06h
  virtual void busyPause() = 0;
  virtual void flushKeyboard() = 0;
  virtual void flushAndReadKey() = 0;  // DOS 0C07h: discard typeahead, wait for one key, no echo

  // --- files (DOS handle services); paths are zero-terminated full paths "C:\DIR\NAME.EXT"
  virtual uint8_t currentDrive() = 0;  // 1 is A:
  virtual NameForm nameForm() = 0;
  // Of the character set in which the command tail and names are read.
  virtual const uint8_t* leadByteRanges() { return NO_LEAD_BYTES; }
  virtual DosAnswer driveFreeSpace(uint8_t drive) = 0;  // fails for an invalid drive
  // The current directory of a drive without drive letter and leading backslash ("" for
  // the root), zero-terminated.
  virtual DosAnswer currentDirectory(uint8_t drive, DirectoryText& directory) = 0;
  virtual DosAnswer openFile(const char* path, uint8_t accessMode) = 0;
  virtual DosAnswer createFile(const char* path) = 0;
  virtual DosAnswer closeHandle(uint16_t handle) = 0;
  virtual DosAnswer movePointer(uint16_t handle, uint32_t offset) = 0;
  virtual DosAnswer readHandle(uint16_t handle, void* bytes, uint16_t length) = 0;
  virtual DosAnswer writeHandle(uint16_t handle, const void* bytes, uint16_t length) = 0;
  virtual uint16_t extendedError() = 0;  // DOS 59h (3.0 and later)
  virtual void resetDiskBuffers() = 0;

  // --- video (BIOS and text-mode screen memory); rows and columns 0-based
  virtual VideoMode videoMode() = 0;
  virtual uint8_t textRows() = 0;  // 0 when the adapter cannot tell
  virtual Adapter adapter() = 0;
  virtual Cursor cursor(uint8_t page) = 0;
  // Moves the visible cursor (and with it the BIOS's record of the page's cursor).
  virtual void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) = 0;
  // Gives the cursor this shape, which shows it again after hideCursor.
  virtual void setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) = 0;
  virtual void hideCursor() = 0;
  // Sets only the BIOS's record of the page's cursor, where DOS console output goes next;
  // the hidden cursor itself is not moved.
  virtual void setCursorRecord(uint8_t page, uint8_t row, uint8_t column) = 0;
  // Rows top+1..bottom move up one row and row `bottom` is filled with blanks, in
  // columns 0..columns-1.
  virtual void scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) = 0;
  virtual void setTextMode(uint8_t columns, uint8_t rows) = 0;  // clears the screen
  virtual void loadTextPalette() = 0;
  virtual void writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                          uint16_t count, uint8_t attribute) = 0;
  // The run's screen output is over; comes before the cursor is placed and shown again.
  // A terminal gets back its whole screen as the scroll region; the PC needs nothing.
  virtual void releaseScreen() = 0;

 protected:
  ~Machine() = default;  // never deleted through the interface
};

// The machine in use; set once by the program's entry (or by a test).
Machine& machine();
void useMachine(Machine& m);

}  // namespace platform
