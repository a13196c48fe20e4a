// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The Linux machine: the nearest real equivalent of each DOS and BIOS service.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include "platform/os_machine.h"

namespace platform {

// When the program ends while a scroll region of ours is set or the cursor hidden (a
// signal, or a report that came before any drawing): the whole screen becomes the scroll
// region again and the cursor is shown where it is. Safe in a signal handler.
void giveBackScreen();
// Before a stop: the terminal as the shell expects it; after it, taken again from where the
// shell left the cursor, or, in the background, no more drawing (plain lines from then on).
void releaseScreenForStop();
void takeScreenAfterStop();
void drawNoMore();
// Bytes written to the terminal outside the screen operations have moved its cursor.
void forgetTerminalCursor();
// Before DOS-style console output (the report, the key prompt): output from a row of the
// print window must scroll the window, not reach the last row, also before any drawing.
void keepConsoleOutputInPrintWindow();
// DOS-style console output moved the print position, as the services count it.
void followConsoleOutput(uint8_t character);
// The terminal is drawn on with VT sequences rather than given plain lines.
bool drawingOnTerminal();

// Bytes for standard output that are not drawn (a file, a pipe, plain lines) are gathered
// and written in one write before every file operation, every read of the console, every
// write of the screen operations and the end, so that a reader sees the lines in the same
// order against the file's changes.
void flushStandardOutput();
// Waits until `fd` can be read; false when it cannot be waited on.
bool awaitInput(int fd);
// fstat's answer for standard handle 0, 1 or 2, asked once; a handle closed at the start is
// held by the null device first. Null when even that fails.
const struct stat* standardHandleStatus(int fd);
// Whether a standard handle is a character device other than a memory device (/dev/null):
// only then can it be a terminal.
bool mayBeTerminal(int fd);
// `fd`, or a copy above 0, 1 and 2 when the open was given one of them (it was closed at the
// start), which the null device then holds.
int keptAboveStandardHandles(int fd);
// The words of the command line as typed, before DOS's upper-casing, which the file
// operations consult for each component's spelling.
void keepTypedWords(char** words);
// Whether a standard handle is a terminal, as the question of its size answered.
bool isTerminal(int fd);

// The terminal's input modes while the program needs its own (the cursor question, the key
// wait): given back on a signal, set again after a stop. Signals that end or stop the
// program give the terminal back first (signals.cpp); they are handled from the first
// change to the terminal on, so a run that never takes it (output to a file) leaves every
// signal as it found it.
bool setTerminalModes(int fd, const termios& found, const termios& set);
// Where the program ends during the wait for the terminal's answers, it waits on for them,
// so that they are not left for the shell; only calls that a signal handler may make.
void awaitAnswersBeforeEnd();
void restoreTerminalModes();
// Holds back the signals that stop the program for a screen operation, which is then never
// done half before a stop and half after it. Plain lines are not held: a blocked SIGTTOU
// would let a background job write although `stty tostop` asks the kernel to stop it.
class StopsHeld {
 public:
  explicit StopsHeld(bool hold = true);
  ~StopsHeld();
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  bool held_;
  sigset_t found_;
};

class LinuxMachine final : public OsMachine {
 public:
  LinuxMachine(int argc, char** argv, char** envp);

  uint8_t environmentByte(uint16_t offset) override;
  CodeAddress codeAddress(const void* returnAddress) override;
  [[noreturn]] void terminate(uint8_t status) override;
  [[noreturn]] void terminateOldStyle() override;

  MemoryArea textSpaceArea() override;

  void setUpFloatingPoint(bool useCoprocessor, TrapHandler onFault) override;
  void giveBackFloatingPoint() override;
  void installBreakHandler() override;
  void takeOverTraps(TrapHandler onTrap) override;
  void giveBackTraps() override;

  uint16_t deviceInfo(uint16_t handle) override;
  void writeByte(uint16_t handle, uint8_t byte) override;
  CriticalError takeCriticalError() override;
  void directConsoleOutput(uint8_t character) override;
  void busyPause() override;
  void flushKeyboard() override;
  void flushAndReadKey() override;

  uint8_t currentDrive() override { return DRIVE_C; }
  // Linux names are bytes, in UTF-8 by convention: a character typed counts once against
  // DOS's limits, whatever the locale (a byte that belongs to no UTF-8 character counts once).
  NameForm nameForm() override { return NameForm::keptWholeUtf8; }
  DosAnswer driveFreeSpace(uint8_t drive) override;
  DosAnswer currentDirectory(uint8_t drive, DirectoryText& directory) override;
  DosAnswer openFile(const char* path, uint8_t accessMode) override;
  DosAnswer createFile(const char* path) override;
  DosAnswer closeHandle(uint16_t handle) override;
  DosAnswer movePointer(uint16_t handle, uint32_t offset) override;
  DosAnswer readHandle(uint16_t handle, void* bytes, uint16_t length) override;
  DosAnswer writeHandle(uint16_t handle, const void* bytes, uint16_t length) override;
  void resetDiskBuffers() override;

  VideoMode videoMode() override;
  uint8_t textRows() override;
  Adapter adapter() override { return Adapter::terminal; }
  Cursor cursor(uint8_t page) override;
  void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  void setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) override;
  void hideCursor() override;
  void setCursorRecord(uint8_t page, uint8_t row, uint8_t column) override;
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) override;
  void setTextMode(uint8_t columns, uint8_t rows) override;
  void writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                  uint16_t count, uint8_t attribute) override;
  void releaseScreen() override;
};

}  // namespace platform
