// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Process, memory, traps and console handles under DOS.
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

extern "C" uint8_t __bss_end[];
extern "C" uint8_t __text_space_end[];
extern "C" uint16_t
    programBlockParagraphs;  // start.S: the block DOS gave, when smaller than the segment

// The handlers in traps.S, and the vectors they pass foreign faults on to (offset, segment).
extern "C" {
void breakHandler();
void divideErrorTrap();
void overflowTrap();
uint16_t foundDivideVector[2];
uint16_t foundOverflowVector[2];
}

namespace platform {

using dos::callDos;
using dos::Registers;

namespace {
constexpr uint8_t DIVIDE_ERROR_VECTOR = 0x00;
constexpr uint8_t OVERFLOW_VECTOR = 0x04;
constexpr uint8_t CTRL_C_VECTOR = 0x23;
// The program is one 64 KiB segment, in paragraphs.
constexpr uint16_t PROGRAM_PARAGRAPHS = 0x1000;

uint16_t firstDivideVector[2];
bool coprocessorUsed = false;
TrapHandler trapHandler = nullptr;

void getVector(uint8_t vector, uint16_t (&found)[2]) {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(static_cast<uint16_t>(0x3500 | vector))
               : "memory");
  found[0] = offset;
  found[1] = segment;
}

void setVector(uint8_t vector, uint16_t segment, uint16_t offset) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | vector)), "d"(offset), "r"(segment)
               : "memory");
}

void setVector(uint8_t vector, const uint16_t (&saved)[2]) {
  setVector(vector, saved[1], saved[0]);
}

void setVector(uint8_t vector, void (*handler)()) {
  setVector(vector, dos::codeSegment(),
            static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)));
}

DosAnswer answerOf(const Registers& r) {
  DosAnswer a;
  a.failed = r.carry;
  if (r.carry) a.error = r.ax;
  else a.value = r.ax;
  return a;
}

DosAnswer resizeMemoryBlock(uint16_t paragraphs, uint16_t* largest) {
  Registers r;
  r.ax = 0x4A00;
  r.bx = paragraphs;  // ES is the program's segment prefix, as in every .COM
  r = dos::callDos(r);
  if (largest != nullptr) *largest = r.bx;
  return answerOf(r);
}
}  // namespace

// traps.S: a divide error or INTO overflow in the program's own code.
extern "C" [[noreturn]] void dosTrapTaken(uint32_t trap, uint32_t faultOffset) {
  trapHandler(trap == 0 ? Trap::divideError : Trap::overflow,
              reinterpret_cast<const void*>(static_cast<uintptr_t>(faultOffset)));
  for (;;) {}
}

uint16_t DosMachine::dosVersion() {
  Registers r;
  r.ax = 0x3000;
  r = callDos(r);
  return static_cast<uint16_t>((r.ax & 0xFF) << 8 | r.ax >> 8);
}

// In a .COM program the data segment is the PSP's, so the tail is at its own offset.
const uint8_t* DosMachine::commandTail() {
  return reinterpret_cast<const uint8_t*>(dos::PSP_COMMAND_TAIL);
}

// The environment lies in a segment of its own and is read where it lies.
uint8_t DosMachine::environmentByte(uint16_t offset) {
  uint16_t segment = dos::peekFarWord(dos::codeSegment(), dos::PSP_ENVIRONMENT_SEGMENT);
  if (segment == 0 || offset >= ENVIRONMENT_SIZE_MAX) return 0;
  return dos::peekFar(segment, offset);
}

uint16_t DosMachine::equipmentWord() { return dos::callInterrupt<0x11>(Registers{}).ax; }

CodeAddress DosMachine::codeAddress(const void* returnAddress) {
  return {dos::codeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(returnAddress))};
}

void DosMachine::terminate(uint8_t status) {
  for (;;) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | status);
    callDos(r);
  }
}

void DosMachine::terminateOldStyle() {
  for (;;) asm volatile("int $0x20");
}

// Code, data, text space and stack fill the whole 64 KiB segment: a block that cannot be
// that large is refused like any failed resize. A block that DOS gave smaller holds the
// stack at its end (start.S), where the text space would lie, so it is refused even if
// DOS could grow it.
DosAnswer DosMachine::trimMemoryBlock() {
  if (programBlockParagraphs < PROGRAM_PARAGRAPHS) {
    DosAnswer refused;
    refused.failed = true;
    refused.error = dos_error::INSUFFICIENT_MEMORY;
    return refused;
  }
  return resizeMemoryBlock(PROGRAM_PARAGRAPHS, nullptr);
}

// Asking for all of memory fails and tells the largest block there is; that one is taken.
DosAnswer DosMachine::growMemoryBlock() {
  uint16_t largest = 0;
  DosAnswer all = resizeMemoryBlock(0xFFFF, &largest);
  if (!all.failed || all.error != dos_error::INSUFFICIENT_MEMORY) return all;
  return resizeMemoryBlock(largest, nullptr);
}

MemoryArea DosMachine::textSpaceArea() {
  uint16_t start = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__bss_end));
  uint16_t end = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__text_space_end));
  return {__bss_end, static_cast<uint16_t>(end - start)};
}

// The stack grows down from the top of the segment towards the text space.
bool DosMachine::stackHasRoom(uint16_t bytes) {
  uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  uint16_t limit = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__text_space_end));
  return sp > limit && sp - limit >= bytes;
}

void DosMachine::saveDivideTrap() { getVector(DIVIDE_ERROR_VECTOR, firstDivideVector); }

// The services' numbers are exact integer arithmetic; the coprocessor, when one is used, only
// gets its control word, and no operation on it can fault, so no exception interrupt is taken.
void DosMachine::setUpFloatingPoint(bool useCoprocessor, TrapHandler) {
  coprocessorUsed = useCoprocessor;
  resetFloatingPoint();
}

void DosMachine::resetFloatingPoint() {
  static const uint16_t CONTROL_WORD = 0x1332;
  if (coprocessorUsed) asm volatile("fninit\n\tfldcw %0" : : "m"(CONTROL_WORD));
}

void DosMachine::giveBackFloatingPoint() { setVector(DIVIDE_ERROR_VECTOR, firstDivideVector); }

void DosMachine::installBreakHandler() { setVector(CTRL_C_VECTOR, breakHandler); }

void DosMachine::takeOverTraps(TrapHandler onTrap) {
  trapHandler = onTrap;
  getVector(DIVIDE_ERROR_VECTOR, foundDivideVector);
  getVector(OVERFLOW_VECTOR, foundOverflowVector);
  setVector(DIVIDE_ERROR_VECTOR, divideErrorTrap);
  setVector(OVERFLOW_VECTOR, overflowTrap);
  dos::installCriticalErrorHandler();
}

void DosMachine::giveBackTraps() {
  setVector(DIVIDE_ERROR_VECTOR, foundDivideVector);
  setVector(OVERFLOW_VECTOR, foundOverflowVector);
  dos::restoreCriticalErrorHandler();
}

uint8_t DosMachine::breakChecking() {
  Registers r;
  r.ax = 0x3300;
  return static_cast<uint8_t>(callDos(r).dx & 0xFF);
}

void DosMachine::setBreakChecking(uint8_t on) {
  Registers r;
  r.ax = 0x3301;
  r.dx = on;
  callDos(r);
}

uint16_t DosMachine::deviceInfo(uint16_t handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  r = callDos(r);
  return r.carry ? 0 : r.dx;
}

void DosMachine::writeByte(uint16_t handle, uint8_t byte) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = 1;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&byte));
  callDos(r);
}

// Every file call clears the record before it and takes it after, so what is left was met
// by a console write.
CriticalError DosMachine::takeCriticalError() { return dos::takeRecordedCriticalError(); }

void DosMachine::directConsoleOutput(uint8_t character) {
  Registers r;
  r.ax = 0x0600;
  r.dx = character;
  callDos(r);
}

void DosMachine::busyPause() {
  for (uint16_t round = 0; round < 200; ++round) {
    for (uint16_t count = 0; count < 1000; ++count) asm volatile("");
  }
}

// 0Ch with a function other than an input function only empties the keyboard buffer.
void DosMachine::flushKeyboard() {
  Registers r;
  r.ax = 0x0C00;
  callDos(r);
}

void DosMachine::flushAndReadKey() {
  Registers r;
  r.ax = 0x0C07;
  callDos(r);
}

}  // namespace platform
