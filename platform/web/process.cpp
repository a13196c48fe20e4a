// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Process, console handles and keyboard of the page. The page's script holds the state
// (Module.pc, see page.html); these imports only move bytes between it and the program.
#include <emscripten.h>

#include "platform/web/web_machine.h"

// The bodies of EM_JS are JavaScript, which clang-format would break.
// clang-format off
// The command tail as typed (without CR): gives its length, and copies it into `into` when
// it fits `room`.
EM_JS(int, pcCommandTail, (uint8_t* into, int room), {
  const tail = Module.pc.tail;
  if (tail.length <= room) HEAPU8.set(tail, into);
  return tail.length;
});

// The environment block ("NAME=value" entries ended by zero bytes, an empty entry last).
EM_JS(void, pcEnvironment, (char* into, int size), {
  const block = Module.pc.environmentBlock(size);
  HEAPU8.set(block, into);
});

EM_JS(int, pcDeviceInfo, (int handle), { return Module.pc.deviceInfo(handle); });
EM_JS(void, pcWriteByte, (int handle, int byte), { Module.pc.writeByte(handle, byte); });
EM_JS(void, pcFlushKeyboard, (), { Module.pc.keyboard.flush(); });

// Shows the screen and waits for a key press on the page; the program sleeps meanwhile.
EM_ASYNC_JS(void, pcReadKey, (), { await Module.pc.keyboard.readKey(); });

// The run is over: the page takes the status. The promise never settles, so the program's
// stack is put away and never resumed, and no exception crosses the page's event loop.
EM_ASYNC_JS(void, pcEnd, (int status), {
  Module.pc.end(status);
  await new Promise(() => {});
  // clang-format on
});

namespace platform {

namespace {
char environmentBlock[ENVIRONMENT_SIZE_MAX];
uint8_t textSpace[65520];
}  // namespace

WebMachine::WebMachine() {
  uint8_t tail[COMMAND_TAIL_MAX + 1];
  setCommandTail(tail, size_t(pcCommandTail(tail, sizeof(tail))));
  pcEnvironment(environmentBlock, sizeof(environmentBlock));
}

uint8_t WebMachine::environmentByte(uint16_t offset) {
  return offset < sizeof(environmentBlock) ? static_cast<uint8_t>(environmentBlock[offset]) : 0;
}

// A return address is the byte offset of the call in the program's WebAssembly module (as
// the browser's stack trace gives it): its high half is the base, its low half the offset.
CodeAddress WebMachine::codeAddress(const void* returnAddress) {
  uintptr_t at = reinterpret_cast<uintptr_t>(returnAddress);
  return {static_cast<uint16_t>(at >> 16), static_cast<uint16_t>(at)};
}

void WebMachine::terminate(uint8_t status) {
  for (;;) pcEnd(status);
}

void WebMachine::terminateOldStyle() {
  for (;;) pcEnd(0);
}

MemoryArea WebMachine::textSpaceArea() { return {textSpace, sizeof(textSpace)}; }

uint16_t WebMachine::deviceInfo(uint16_t handle) {
  return static_cast<uint16_t>(pcDeviceInfo(handle));
}

void WebMachine::writeByte(uint16_t handle, uint8_t byte) { pcWriteByte(handle, byte); }

// DOS writes it to standard output, so it follows a redirection.
void WebMachine::directConsoleOutput(uint8_t character) { pcWriteByte(1, character); }

void WebMachine::flushKeyboard() { pcFlushKeyboard(); }

void WebMachine::flushAndReadKey() {
  pcFlushKeyboard();
  pcReadKey();
}

}  // namespace platform
