// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The browser page as a small PC: the page's script keeps drive C:, the text screen with
// its BIOS state, the keyboard and the console handles; this machine speaks to it.
#pragma once

#include "platform/os_machine.h"

namespace platform {

class WebMachine final : public OsMachine {
 public:
  WebMachine();

  uint8_t environmentByte(uint16_t offset) override;
  CodeAddress codeAddress(const void* returnAddress) override;
  [[noreturn]] void terminate(uint8_t status) override;
  [[noreturn]] void terminateOldStyle() override;

  MemoryArea textSpaceArea() override;

  // WebAssembly has no processor traps to take over and no Ctrl-C to catch.
  void setUpFloatingPoint(bool, TrapHandler) override {}
  void giveBackFloatingPoint() override {}
  void installBreakHandler() override {}
  void takeOverTraps(TrapHandler) override {}
  void giveBackTraps() override {}

  uint16_t deviceInfo(uint16_t handle) override;
  void writeByte(uint16_t handle, uint8_t byte) override;
  CriticalError takeCriticalError() override { return {}; }
  void directConsoleOutput(uint8_t character) override;
  void busyPause() override {}
  void flushKeyboard() override;
  void flushAndReadKey() override;

  uint8_t currentDrive() override { return DRIVE_C; }
  DosAnswer driveFreeSpace(uint8_t drive) override;
  DosAnswer currentDirectory(uint8_t drive, DirectoryText& directory) override;
  DosAnswer openFile(const char* path, uint8_t accessMode) override;
  DosAnswer createFile(const char* path) override;
  DosAnswer closeHandle(uint16_t handle) override;
  DosAnswer movePointer(uint16_t handle, uint32_t offset) override;
  DosAnswer readHandle(uint16_t handle, void* bytes, uint16_t length) override;
  DosAnswer writeHandle(uint16_t handle, const void* bytes, uint16_t length) override;
  void resetDiskBuffers() override {}

  VideoMode videoMode() override;
  uint8_t textRows() override;
  Adapter adapter() override { return Adapter::vga; }
  Cursor cursor(uint8_t page) override;
  void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  void setCursorShape(uint8_t firstScanLine, uint8_t lastScanLine) override;
  void hideCursor() override;
  void setCursorRecord(uint8_t page, uint8_t row, uint8_t column) override;
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) override;
  void setTextMode(uint8_t columns, uint8_t rows) override;
  void writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                  uint16_t count, uint8_t attribute) override;
  void releaseScreen() override {}

 private:
  DosAnswer answer(int valueOrError);
};

}  // namespace platform
