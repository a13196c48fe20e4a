// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "tests/sim/sim_machine.h"

#include <cstring>
#include <stdexcept>

#include "services/console.h"
#include "services/error_report.h"
#include "services/file_channel.h"
#include "services/service_entry.h"
#include "services/startup.h"
#include "services/text.h"

namespace sim {

namespace {
// Stands in for the PC that the services run on, holding screen, cursor, file and console output
// in plain fields. Calls that change something mostly log a line in events first, then act on
// those fields, so even a failing or throwing call shows up in the sequence. DOS-style calls work
// out a default answer and pass it through popAnswer, which returns the front of a scripted queue
// instead if there is one and removes it. freshMachine must run before a test touches the
// services, because it installs the new machine and clears their global state.
platform::DosAnswer popAnswer(std::vector<platform::DosAnswer>& queue, platform::DosAnswer ok) {
  if (queue.empty()) return ok;
  platform::DosAnswer a = queue.front();
  queue.erase(queue.begin());
  return a;
}
}  // namespace

SimMachine::SimMachine() : cells(25 * 80, 0x0720) {}

const uint8_t* SimMachine::commandTail() {
  // The bytes live in a member because the caller gets a bare pointer; the next call rebuilds
  // them, so an earlier pointer must not be kept.
  tailBytes_ = tail + "\r";
  return reinterpret_cast<const uint8_t*>(tailBytes_.c_str());
}

uint8_t SimMachine::environmentByte(uint16_t offset) {
  // Reading past the end yields 0, which forms the closing empty entry: with "A=1\0", offsets 0 to
  // 3 come from the string and offset 4 gives 0.
  return offset < environmentEntries.size() ? uint8_t(environmentEntries[offset]) : 0;
}

platform::CodeAddress SimMachine::codeAddress(const void* returnAddress) {
  // Only the low 16 bits of the host address fit the offset; the segment is a fixed value.
  return {0x1234, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(returnAddress))};
}

void SimMachine::terminate(uint8_t status) {
  events.push_back("terminate " + std::to_string(status));
  // Throwing satisfies [[noreturn]] and unwinds to the test, where raisedBy catches ProgramEnd.
  throw ProgramEnd{status};
}

void SimMachine::terminateOldStyle() {
  events.push_back("terminateOldStyle");
  throw ProgramEnd{-1};
}

void SimMachine::setUpFloatingPoint(bool useCoprocessor, platform::TrapHandler onFault) {
  coprocessorUsed = useCoprocessor;
  fpuFaultHandler = onFault;
  events.push_back(useCoprocessor ? "setUpFloatingPoint 87" : "setUpFloatingPoint software");
}

void SimMachine::takeOverTraps(platform::TrapHandler onTrap) {
  trapHandler = onTrap;
  events.push_back("takeOverTraps");
}

void SimMachine::setBreakChecking(uint8_t on) {
  breakSetting = on;
  events.push_back("setBreakChecking " + std::to_string(on));
}

void SimMachine::writeByte(uint16_t handle, uint8_t byte) {
  if (handle == 1) handleOutput.push_back(char(byte));
}

platform::CriticalError SimMachine::takeCriticalError() {
  platform::CriticalError e = pendingWriteError;
  // Cleared on reading, so one pending error is reported once.
  pendingWriteError = {};
  return e;
}

platform::DosAnswer SimMachine::driveFreeSpace(uint8_t d) {
  events.push_back("driveFreeSpace " + std::to_string(d));
  platform::DosAnswer a;
  // This is only the default; a scripted answer replaces it, even for an invalid drive.
  if (d == 0 || d > 26 || d == 2) a.failed = true, a.error = platform::dos_error::INVALID_DRIVE;
  return popAnswer(freeSpaceAnswers, a);
}

platform::DosAnswer SimMachine::currentDirectory(uint8_t d, platform::DirectoryText& out) {
  events.push_back("currentDirectory " + std::to_string(d));
  std::strncpy(out, directory.c_str(), platform::DIRECTORY_MAX);
  // strncpy leaves no terminator when the directory fills all DIRECTORY_MAX characters. The text
  // is written even when the scripted answer is a failure.
  out[platform::DIRECTORY_MAX] = 0;
  return popAnswer(directoryAnswers, {});
}

uint16_t SimMachine::extendedError() {
  ++extendedErrorCalls;
  events.push_back("extendedError");
  return extendedErrorCode;
}

platform::DosAnswer SimMachine::openFile(const char* path, uint8_t accessMode) {
  events.push_back("openFile " + std::to_string(accessMode));
  openedPaths.push_back(path);
  openedModes.push_back(accessMode);
  platform::DosAnswer ok;
  ok.value = nextHandle;
  platform::DosAnswer a = popAnswer(openAnswers, ok);
  // A failed open uses up no handle number: after a first success with 5, a failure leaves 6 for
  // the next. Success rewinds the one pointer that all handles share.
  if (!a.failed) ++nextHandle, filePointer = 0;
  return a;
}

platform::DosAnswer SimMachine::createFile(const char* path) {
  events.push_back("createFile");
  createdPaths.push_back(path);
  platform::DosAnswer ok;
  ok.value = nextHandle;
  platform::DosAnswer a = popAnswer(createAnswers, ok);
  if (!a.failed) ++nextHandle;
  return a;
}

platform::DosAnswer SimMachine::closeHandle(uint16_t handle) {
  events.push_back("closeHandle " + std::to_string(handle));
  return popAnswer(closeAnswers, {});
}

platform::DosAnswer SimMachine::movePointer(uint16_t, uint32_t offset) {
  events.push_back("movePointer " + std::to_string(offset));
  platform::DosAnswer a = popAnswer(moveAnswers, {});
  // The offset may lie past the end of the file; a read there gets 0 bytes.
  if (!a.failed) filePointer = offset;
  return a;
}

platform::DosAnswer SimMachine::readHandle(uint16_t, void* bytes, uint16_t length) {
  events.push_back("readHandle " + std::to_string(length));
  platform::DosAnswer ok;
  uint32_t available = filePointer < file.size() ? uint32_t(file.size()) - filePointer : 0;
  ok.value = static_cast<uint16_t>(available < length ? available : length);
  platform::DosAnswer a = popAnswer(readAnswers, ok);
  if (!a.failed && !transfersMoveNoBytes) {
    // A scripted count cannot exceed what is left: with 10 bytes, the pointer at 8 and a length of
    // 4, the default is 2, and a scripted 5 is cut to 2.
    if (a.value > ok.value) a.value = ok.value;
    if (a.value > 0) std::memcpy(bytes, file.data() + filePointer, a.value);
    filePointer += a.value;
  }
  return a;
}

platform::DosAnswer SimMachine::writeHandle(uint16_t, const void* bytes, uint16_t length) {
  events.push_back("writeHandle " + std::to_string(length));
  platform::DosAnswer ok;
  ok.value = length;
  platform::DosAnswer a = popAnswer(writeAnswers, ok);
  if (!a.failed && !transfersMoveNoBytes) {
    if (a.value > length) a.value = length;
    // Writing past the end grows the file and fills the gap with zeros: 10 bytes, pointer 16 and a
    // count of 4 give 20 bytes, with 10 to 15 zero.
    if (file.size() < filePointer + a.value) file.resize(filePointer + a.value);
    if (a.value > 0) std::memcpy(file.data() + filePointer, bytes, a.value);
    filePointer += a.value;
  }
  return a;
}

platform::Cursor SimMachine::cursor(uint8_t) { return cursorState; }

void SimMachine::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  pagesUsed.insert(page);
  cursorState.row = row;
  cursorState.column = column;
  // Moves the cursor and its record together, whereas setCursorRecord changes the record alone, so
  // a test can tell the two apart.
  recordRow = row;
  recordColumn = column;
  events.push_back("setCursorPosition " + std::to_string(row) + "," + std::to_string(column));
}

void SimMachine::setCursorShape(uint8_t first, uint8_t last) {
  cursorState.firstScanLine = first;
  cursorState.lastScanLine = last;
  cursorVisible = true;
  events.push_back("setCursorShape " + std::to_string(first) + "," + std::to_string(last));
}

void SimMachine::hideCursor() {
  cursorVisible = false;
  events.push_back("hideCursor");
}

void SimMachine::setCursorRecord(uint8_t page, uint8_t row, uint8_t column) {
  pagesUsed.insert(page);
  recordRow = row;
  recordColumn = column;
  events.push_back("setCursorRecord " + std::to_string(row) + "," + std::to_string(column));
}

void SimMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t columns, uint8_t fillAttribute) {
  events.push_back("scrollUp " + std::to_string(top) + "-" + std::to_string(bottom));
  if (top > bottom || bottom >= rows || columns > mode.columns)
    throw std::logic_error("scrollUp outside the screen");
  // Going downwards reads each row before it is overwritten. Rows 0 to 24 shift 1-24 into 0-23 and
  // blank 24; when top equals bottom, only the blanking happens.
  for (unsigned r = top; r < bottom; ++r) {
    for (unsigned c = 0; c < columns; ++c)
      cells[r * mode.columns + c] = cells[(r + 1) * mode.columns + c];
  }
  for (unsigned c = 0; c < columns; ++c)
    cells[bottom * mode.columns + c] = uint16_t(fillAttribute << 8 | ' ');
}

void SimMachine::setTextMode(uint8_t columns, uint8_t newRows) {
  events.push_back("setTextMode " + std::to_string(columns) + "x" + std::to_string(newRows));
  mode = {columns == 40 ? uint8_t(1) : uint8_t(3), columns, 0, true};
  rows = newRows;
  cells.assign(size_t(columns) * newRows, 0x0720);
  cursorState.row = cursorState.column = 0;
}

void SimMachine::writeCells(uint8_t page, uint8_t row, uint8_t column, const uint8_t* characters,
                            uint16_t count, uint8_t attribute) {
  pagesUsed.insert(page);
  events.push_back("writeCells " + std::to_string(row) + "," + std::to_string(column) + " " +
                   std::to_string(count));
  // The sum is computed as int and cannot wrap. On 80 columns, column 78 with count 2 fits and
  // count 3 throws before any cell changes.
  if (row >= rows || column + count > mode.columns)
    throw std::logic_error("writeCells outside the screen");
  for (uint16_t i = 0; i < count; ++i) {
    cells[size_t(row) * mode.columns + column + i] = uint16_t(attribute << 8 | characters[i]);
  }
}

void SimMachine::setTextScreen(uint8_t columns, uint8_t textRows) {
  // Same result as setTextMode but without an event, so preparing a screen leaves no trace in the
  // sequence.
  mode = {columns == 40 ? uint8_t(1) : uint8_t(3), columns, 0, true};
  rows = textRows;
  cells.assign(size_t(columns) * textRows, 0x0720);
  cursorState.row = cursorState.column = 0;
}

uint8_t SimMachine::attributeAt(uint8_t row, uint8_t column) const {
  // at() throws only beyond the whole screen; a column past the row's end reads from the next row.
  return uint8_t(cells.at(size_t(row) * mode.columns + column) >> 8);
}

std::string SimMachine::screenRow(uint8_t row) const {
  std::string s;
  for (unsigned c = 0; c < mode.columns; ++c)
    s.push_back(char(cells[row * mode.columns + c] & 0xFF));
  return s;
}

SimMachine& freshMachine() {
  static SimMachine* current = nullptr;
  // Destroys the previous machine, so references from earlier calls are dangling after this.
  delete current;
  current = new SimMachine();
  platform::useMachine(*current);
  ServiceEntry::reset();
  resetErrorState();
  resetConsole();
  resetStartUpState(true);
  resetFileChannels();
  // The text space lies inside the new machine, so it has to be set up again for each one.
  setUpTextSpace(current->textSpaceArea());
  return *current;
}

SimMachine& machineBeforeStartUp() {
  SimMachine& m = freshMachine();
  resetStartUpState(false);
  // Drops whatever the set-up logged, so sequence checks start from an empty list.
  m.events.clear();
  return m;
}

uint16_t lastRaisedCode() { return currentErrorCode(); }

}  // namespace sim
