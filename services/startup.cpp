// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/startup.h"

#include "platform/machine.h"
#include "services/console.h"
#include "services/error_report.h"
#include "services/file_channel.h"
#include "services/service_entry.h"
#include "services/text.h"

namespace {

using platform::STANDARD_INPUT;
using platform::STANDARD_OUTPUT;
constexpr uint16_t DOS_2_0 = 0x0200;
constexpr uint16_t DOS_2_10 = 0x020A;
constexpr uint16_t EQUIPMENT_COPROCESSOR = 0x0002;
// Stack bytes that must be free below the stack pointer: for the services while they run,
// and at the tool's entry for the tool's working area with room to spare.
constexpr uint16_t SERVICES_STACK_AREA = 0x0800;
constexpr uint16_t TOOL_WORKING_AREA = 0x0400 + 0x0200;

struct StartUpState {
  bool ready = false;
  bool versionChecked = false;
  bool divideTrapSaved = false;
  bool trapsTaken = false;
  bool outputIsConsole = false;
  bool breakSettingSaved = false;
  uint8_t breakSetting = 0;
};
StartUpState state;

void checkMemoryAnswer(const platform::DosAnswer& answer) {
  if (!answer.failed) return;
  bool arenaOrRefused = answer.error == platform::dos_error::ARENA_DESTROYED ||
                        answer.error == platform::dos_error::INSUFFICIENT_MEMORY;
  raiseRuntimeError(arenaOrRefused ? runtime_error::DOS_MEMORY_ARENA_ERROR
                                   : runtime_error::FAR_HEAP_CORRUPT);
}

// Where the value of the entry "NO87=" begins in the environment, or -1 when there is none.
int32_t coprocessorSwitch(platform::Machine& m) {
  constexpr char NAME[] = "NO87=";
  uint16_t entry = 0;
  while (m.environmentByte(entry) != 0) {
    uint16_t i = 0;
    while (NAME[i] != 0 && m.environmentByte(static_cast<uint16_t>(entry + i)) == uint8_t(NAME[i]))
      ++i;
    if (NAME[i] == 0) return entry + i;
    while (m.environmentByte(entry) != 0) ++entry;
    ++entry;
  }
  return -1;
}

bool chooseCoprocessor(platform::Machine& m) {
  int32_t found = coprocessorSwitch(m);
  if (found < 0) return (m.equipmentWord() & EQUIPMENT_COPROCESSOR) != 0;
  uint16_t at = static_cast<uint16_t>(found);
  while (m.environmentByte(at) == ' ') ++at;
  if (m.environmentByte(at) != 0) {
    for (; m.environmentByte(at) != 0; ++at) m.writeByte(STANDARD_OUTPUT, m.environmentByte(at));
    m.writeByte(STANDARD_OUTPUT, 13);
    m.writeByte(STANDARD_OUTPUT, 10);
  }
  return false;
}

void keyPrompt(platform::Machine& m) {
  writeLineEnd();
  writeMessage(message_id::HIT_ANY_KEY);
  m.busyPause();
  m.flushAndReadKey();
  m.flushKeyboard();
  writeLineEnd();
}

}  // namespace

void startUp(ToolEntry toolEntry) {
  platform::Machine& m = platform::machine();

  // A DOS before 2.0 has no return code: the old-style end, which writes nothing.
  uint16_t version = m.dosVersion();
  if (version < DOS_2_0) m.terminateOldStyle();
  if (version < DOS_2_10) failStartUp(message_id::DOS_TOO_OLD);
  state.versionChecked = true;

  // The data area and the stack lie in the program's image; the block shrinks to it.
  checkMemoryAnswer(m.trimMemoryBlock());

  // Divide faults and the floating point, by the coprocessor or in software (NO87=).
  m.saveDivideTrap();
  state.divideTrapSaved = true;
  m.setUpFloatingPoint(chooseCoprocessor(m), raiseForTrap);

  // Ctrl-C does nothing while the tool runs.
  m.installBreakHandler();

  // Overflow and the other processor traps raise run-time errors from here on.
  m.takeOverTraps(raiseForTrap);
  state.trapsTaken = true;

  // The screen's mode, size and cursor, read once.
  initConsole();

  // The memory block grows to hold the text space; the services need their stack.
  checkMemoryAnswer(m.growMemoryBlock());
  setUpTextSpace(m.textSpaceArea());
  if (!m.stackHasRoom(SERVICES_STACK_AREA)) raiseRuntimeError(runtime_error::OUT_OF_STACK_SPACE);

  // Whether standard output is the console decides between the screen and plain bytes;
  // standard input is asked only where the key prompt may follow.
  state.outputIsConsole = handleIsConsole(STANDARD_OUTPUT);
  setOutputIsConsole(state.outputIsConsole);

  // Extended Ctrl-Break checking is off during the run and set back at its end.
  state.breakSetting = m.breakChecking();
  state.breakSettingSaved = true;
  m.setBreakChecking(0);

  // The floating point starts clean for the tool.
  m.resetFloatingPoint();

  // The tool's own working area must fit on the stack too.
  if (!m.stackHasRoom(TOOL_WORKING_AREA)) raiseRuntimeError(runtime_error::OUT_OF_STACK_SPACE);

  // From here a failure gets the run-time error report, not the start-up message, and the
  // end closes the channels the tool opened.
  state.ready = true;
  toolEntry();
  endProgram();  // the tool's entry does not come back; should it, the end stays defined
}

void failStartUp(RuntimeError code) {
  setStartUpFailure(code);
  if ((code & 0xFF00) == message_id::STARTUP_CLASS) {
    writeMessage(message_id::STARTUP_LEAD_IN);
    writeMessage(code);
    if (!state.versionChecked) {
      for (;;) platform::machine().terminate(255);
    }
    exitToSystem(255);
  }
  writeMessage(code);
  finishProgram();
}

SERVICE_CALLED_BY_TOOL(void endProgram(), clearErrorCode(); finishProgram();)

void finishProgram() {
  if (state.ready) closeAllChannels();
  exitToSystem(exitStatus());
}

void exitToSystem(uint8_t status) {
  platform::Machine& m = platform::machine();
  RuntimeError code = currentErrorCode();
  // A memory condition leaves the console and the Ctrl-Break setting alone: the state
  // behind them may be what failed.
  if (code < message_id::FIRST_MEMORY_CONDITION) {
    if (code != 0 && state.outputIsConsole && handleIsConsole(STANDARD_INPUT)) keyPrompt(m);
    closeConsole();
    if (state.breakSettingSaved) m.setBreakChecking(state.breakSetting);
  }
  if (state.trapsTaken) m.giveBackTraps();
  if (state.divideTrapSaved) m.giveBackFloatingPoint();
  for (;;) m.terminate(status);
}

bool servicesReady() { return state.ready; }

void resetStartUpState(bool servicesAreReady) {
  state = StartUpState{};
  state.ready = servicesAreReady;
  state.versionChecked = servicesAreReady;
}
