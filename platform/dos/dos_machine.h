// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The real-mode DOS machine: DOS, the PC BIOS, screen memory and the processor.
#pragma once

#include "platform/machine.h"

namespace platform {

// Carries out the machine interface through DOS and BIOS interrupts and direct access to BIOS data
// and screen memory. The object holds no data: saved vectors, display findings and the
// critical-error record are file-level state that all instances share. File calls return a
// recorded device failure in their answer, while one met in a console write waits for
// takeCriticalError.
class DosMachine final : public Machine {
 public:
  constexpr DosMachine() = default;

  uint16_t dosVersion() override;
  const uint8_t* commandTail() override;
  uint8_t environmentByte(uint16_t offset) override;
  uint16_t equipmentWord() override;
  CodeAddress codeAddress(const void* returnAddress) override;
  [[noreturn]] void terminate(uint8_t status) override;
  [[noreturn]] void terminateOldStyle() override;

  DosAnswer trimMemoryBlock() override;
  DosAnswer growMemoryBlock() override;
  MemoryArea textSpaceArea() override;
  bool stackHasRoom(uint16_t bytes) override;

  // Must run before giveBackFloatingPoint, which writes this saved vector back.
  void saveDivideTrap() override;
  void setUpFloatingPoint(bool useCoprocessor, TrapHandler onFault) override;
  void resetFloatingPoint() override;
  void giveBackFloatingPoint() override;
  void installBreakHandler() override;
  // Pair each call with giveBackTraps: a second call in between would save the program's own trap
  // handlers as the found ones.
  void takeOverTraps(TrapHandler onTrap) override;
  void giveBackTraps() override;
  uint8_t breakChecking() override;
  void setBreakChecking(uint8_t on) override;

  uint16_t deviceInfo(uint16_t handle) override;
  void writeByte(uint16_t handle, uint8_t byte) override;
  CriticalError takeCriticalError() override;
  void directConsoleOutput(uint8_t character) override;
  void busyPause() override;
  void flushKeyboard() override;
  void flushAndReadKey() override;

  // Counts from 1, where DOS counts from 0: drive A is 1.
  uint8_t currentDrive() override;
  NameForm nameForm() override { return NameForm::cutToEightThree; }
  const uint8_t* leadByteRanges() override;
  // Tells only whether the drive is valid; the amount of free space is not passed on.
  DosAnswer driveFreeSpace(uint8_t drive) override;
  DosAnswer currentDirectory(uint8_t drive, DirectoryText& directory) override;
  DosAnswer openFile(const char* path, uint8_t accessMode) override;
  DosAnswer createFile(const char* path) override;
  DosAnswer closeHandle(uint16_t handle) override;
  DosAnswer movePointer(uint16_t handle, uint32_t offset) override;
  DosAnswer readHandle(uint16_t handle, void* bytes, uint16_t length) override;
  DosAnswer writeHandle(uint16_t handle, const void* bytes, uint16_t length) override;
  uint16_t extendedError() override;
  void resetDiskBuffers() override;

  VideoMode videoMode() override;
  // Gives 0 when the BIOS keeps no row count; a stored last row of 24 gives 25.
  uint8_t textRows() override;
  Adapter adapter() override;
  Cursor cursor(uint8_t page) override;
  void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  void setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) override;
  void hideCursor() override;
  void setCursorRecord(uint8_t page, uint8_t row, uint8_t column) override;
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) override;
  void setTextMode(uint8_t columns, uint8_t rows) override;
  void loadTextPalette() override;
  // The page argument is ignored: cells go to the page the BIOS shows. With 80 columns, row 2,
  // column 5 lies (2 * 80 + 5) * 2 = 330 bytes into it.
  void writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                  uint16_t count, uint8_t attribute) override;
  void releaseScreen() override;
};

}  // namespace platform
