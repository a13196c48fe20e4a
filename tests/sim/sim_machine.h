// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// sim: an in-memory PC for the tests. Every answer a test may want to vary is a public
// field; every effect is recorded in a public field. terminate() throws ProgramEnd so that
// a test can catch the end of a run.
#pragma once

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace sim {

struct ProgramEnd {
  int status;  // -1 for the old-style end, which has no return code
};

class SimMachine final : public platform::Machine {
 public:
  SimMachine();

  // --- process
  uint16_t version = 0x0616;
  std::string tail;                // without the CR, which commandTail() adds
  std::string environmentEntries;  // "A=1\0B=2\0" (the closing empty entry is added)
  uint16_t equipment = 0;
  uint8_t textSpace[65520];
  uint16_t textSpaceSize = sizeof(textSpace);

  // --- console: what went out, byte by byte
  std::string handleOutput;  // bytes written by writeByte to handle 1
  std::string directOutput;  // bytes of directConsoleOutput
  uint16_t deviceInfoOf[2] = {0x80 | 0x01 | 0x02, 0x80 | 0x01 | 0x02};
  std::vector<std::string> events;  // named effects in order, for checks of sequence

  uint16_t dosVersion() override {
    events.push_back("dosVersion");
    return version;
  }
  const uint8_t* commandTail() override;
  uint8_t environmentByte(uint16_t offset) override;
  uint16_t equipmentWord() override { return equipment; }
  platform::CodeAddress codeAddress(const void* returnAddress) override;
  [[noreturn]] void terminate(uint8_t status) override;
  [[noreturn]] void terminateOldStyle() override;

  platform::DosAnswer trimAnswer{}, growAnswer{};
  platform::DosAnswer trimMemoryBlock() override {
    events.push_back("trimMemoryBlock");
    return trimAnswer;
  }
  platform::DosAnswer growMemoryBlock() override {
    events.push_back("growMemoryBlock");
    return growAnswer;
  }
  platform::MemoryArea textSpaceArea() override { return {textSpace, textSpaceSize}; }
  bool stackRoom = true;
  std::vector<bool> stackAnswers;  // scripted, each call pops the front; then stackRoom
  bool stackHasRoom(uint16_t bytes) override {
    events.push_back("stackHasRoom " + std::to_string(bytes));
    if (stackAnswers.empty()) return stackRoom;
    bool room = stackAnswers.front();
    stackAnswers.erase(stackAnswers.begin());
    return room;
  }

  platform::TrapHandler fpuFaultHandler = nullptr, trapHandler = nullptr;
  bool coprocessorUsed = false;
  void saveDivideTrap() override { events.push_back("saveDivideTrap"); }
  void setUpFloatingPoint(bool useCoprocessor, platform::TrapHandler onFault) override;
  void resetFloatingPoint() override { events.push_back("resetFloatingPoint"); }
  void giveBackFloatingPoint() override { events.push_back("giveBackFloatingPoint"); }
  void installBreakHandler() override { events.push_back("installBreakHandler"); }
  void takeOverTraps(platform::TrapHandler onTrap) override;
  void giveBackTraps() override { events.push_back("giveBackTraps"); }
  uint8_t breakSetting = 1;
  uint8_t breakChecking() override {
    events.push_back("breakChecking");
    return breakSetting;
  }
  void setBreakChecking(uint8_t on) override;

  uint16_t deviceInfo(uint16_t handle) override {
    events.push_back("deviceInfo " + std::to_string(handle));
    return handle < 2 ? deviceInfoOf[handle] : 0;
  }
  void writeByte(uint16_t handle, uint8_t byte) override;
  platform::CriticalError pendingWriteError{};
  platform::CriticalError takeCriticalError() override;
  void directConsoleOutput(uint8_t character) override { directOutput.push_back(char(character)); }
  void busyPause() override { events.push_back("busyPause"); }
  void flushKeyboard() override { events.push_back("flushKeyboard"); }
  void flushAndReadKey() override { events.push_back("flushAndReadKey"); }

  // --- files: a tiny table the tests fill in and script to fail
  uint8_t drive = 3;
  std::string directory;  // current directory of the current drive, "" for the root
  uint8_t currentDrive() override { return drive; }
  platform::NameForm names = platform::NameForm::cutToEightThree;
  platform::NameForm nameForm() override { return names; }
  std::vector<uint8_t> leadBytes = {0, 0};  // ranges as DOS gives them, ended by 0, 0
  const uint8_t* leadByteRanges() override { return leadBytes.data(); }
  platform::DosAnswer driveFreeSpace(uint8_t d) override;
  platform::DosAnswer currentDirectory(uint8_t d, platform::DirectoryText& out) override;
  // Scripted answers: each call pops the front of its queue, or succeeds when empty.
  std::vector<platform::DosAnswer> openAnswers, createAnswers, closeAnswers, moveAnswers,
      readAnswers, writeAnswers;
  // Scripted drive answers; when empty, drives 0, 2 (B:) and above 26 are invalid.
  std::vector<platform::DosAnswer> freeSpaceAnswers, directoryAnswers;
  int extendedErrorCalls = 0;
  bool transfersMoveNoBytes = false;  // reads and writes give the scripted counts, the file stays
  std::vector<std::string> openedPaths, createdPaths;
  std::vector<uint8_t> openedModes;
  uint16_t extendedErrorCode = 0;
  std::vector<uint8_t> file;  // the bytes of the one file that transfers go to
  uint32_t filePointer = 0;
  uint16_t nextHandle = 5;
  platform::DosAnswer openFile(const char* path, uint8_t accessMode) override;
  platform::DosAnswer createFile(const char* path) override;
  platform::DosAnswer closeHandle(uint16_t handle) override;
  platform::DosAnswer movePointer(uint16_t handle, uint32_t offset) override;
  platform::DosAnswer readHandle(uint16_t handle, void* bytes, uint16_t length) override;
  platform::DosAnswer writeHandle(uint16_t handle, const void* bytes, uint16_t length) override;
  uint16_t extendedError() override;
  void resetDiskBuffers() override { events.push_back("resetDiskBuffers"); }

  // --- video: an 80x25 colour text screen unless a test says otherwise
  platform::VideoMode mode{};
  uint8_t rows = 25;
  platform::Adapter adapterKind = platform::Adapter::vga;
  platform::Cursor cursorState{};
  bool cursorVisible = true;
  uint8_t recordRow = 0, recordColumn = 0;
  std::vector<uint16_t> cells;  // rows * columns cells, character in the low byte
  std::set<uint8_t> pagesUsed;  // display pages given to the cursor and cell operations
  // A text screen of this size in place of the 80x25 one: blank cells, cursor at 0,0.
  void setTextScreen(uint8_t columns, uint8_t textRows);
  platform::VideoMode videoMode() override {
    events.push_back("videoMode");
    return mode;
  }
  uint8_t textRows() override { return rows; }
  platform::Adapter adapter() override { return adapterKind; }
  platform::Cursor cursor(uint8_t page) override;
  void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  void setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) override;
  void hideCursor() override;
  void setCursorRecord(uint8_t page, uint8_t row, uint8_t column) override;
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) override;
  void setTextMode(uint8_t columns, uint8_t rows) override;
  void loadTextPalette() override { events.push_back("loadTextPalette"); }
  void writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                  uint16_t count, uint8_t attribute) override;
  void releaseScreen() override { events.push_back("releaseScreen"); }

  std::string screenRow(uint8_t row) const;  // 0-based; the characters of one row
  uint8_t attributeAt(uint8_t row, uint8_t column) const;

 private:
  std::string tailBytes_;
};

// A fresh sim installed as the machine, with the services' state cleared and the text
// space set up, as start-up would leave it for the tool.
SimMachine& freshMachine();
// A fresh sim installed as the machine, with the services as they are before start-up.
SimMachine& machineBeforeStartUp();

// Runs f; returns the code it raised, or 0 when it returned normally.
template <class F>
uint16_t raisedBy(F&& f);

uint16_t lastRaisedCode();

template <class F>
uint16_t raisedBy(F&& f) {
  try {
    f();
  } catch (const ProgramEnd&) { return lastRaisedCode(); }
  return 0;
}

}  // namespace sim
