// Process, traps and console handles of Windows.
#include "platform/windows/win32.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // set by the linker: the first byte of the program image

namespace platform {

namespace {
char environmentBlock[ENVIRONMENT_SIZE_MAX];
uint8_t textSpace[65520];

// Bytes of `wide` in the program's code page, at most `room`; the count written.
int toBytes(const wchar_t* wide, int length, char* bytes, int room) {
  if (length == 0) return 0;
  int n = WideCharToMultiByte(byteCodePage(), 0, wide, length, bytes, room, "?", nullptr);
  if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // Too long for the room: converted character by character up to the last one that fits.
    int at = 0;
    for (int i = 0; i < length; ++i) {
      char one[8];
      int k = WideCharToMultiByte(byteCodePage(), 0, wide + i, 1, one, sizeof(one), "?", nullptr);
      if (at + k > room) break;
      for (int j = 0; j < k; ++j) bytes[at++] = one[j];
    }
    return at;
  }
  return n;
}

// The command line after the program's name, as Windows splits off the name: up to the
// closing quote when it begins with one, else up to the first blank or tab.
const wchar_t* afterProgramName(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != 0 && *line != L'"') ++line;
    return *line == L'"' ? line + 1 : line;
  }
  while (*line != 0 && *line != L' ' && *line != L'\t') ++line;
  return line;
}

// The environment as DOS lays it out: entries ended by zero bytes, an empty entry last.
// The drives' current directories ("=C:=C:\..."), which DOS has no place for, and entries
// that do not fit are left out.
void buildEnvironmentBlock() {
  wchar_t* strings = GetEnvironmentStringsW();
  size_t at = 0;
  for (const wchar_t* e = strings; e != nullptr && *e != 0; e += lstrlenW(e) + 1) {
    if (*e == L'=') continue;
    char entry[ENVIRONMENT_SIZE_MAX];
    int n = toBytes(e, lstrlenW(e), entry, sizeof(entry));
    if (at + size_t(n) + 2 > sizeof(environmentBlock)) continue;
    CopyMemory(environmentBlock + at, entry, size_t(n));
    at += size_t(n);
    environmentBlock[at++] = 0;
  }
  environmentBlock[at] = 0;
  if (strings != nullptr) FreeEnvironmentStringsW(strings);
}
}  // namespace

UINT byteCodePage() {
  static UINT page = 0;
  if (page == 0) {
    page = GetConsoleCP();
    if (page == 0) page = GetOEMCP();
  }
  return page;
}

// The raw command line after the program's name, as typed: no splitting, no quote handling.
WindowsMachine::WindowsMachine() {
  const wchar_t* rest = afterProgramName(GetCommandLineW());
  int wideLength = lstrlenW(rest);
  int needed = wideLength == 0 ? 0
      : WideCharToMultiByte(byteCodePage(), 0, rest, wideLength, nullptr, 0, "?", nullptr);
  char tail[TAIL_MAX + 1];
  int length = needed <= int(TAIL_MAX) ? toBytes(rest, wideLength, tail, TAIL_MAX) : needed;
  setCommandTail(reinterpret_cast<const uint8_t*>(tail), size_t(length));
  buildEnvironmentBlock();
}

uint8_t WindowsMachine::environmentByte(uint16_t offset) {
  return offset < sizeof(environmentBlock) ? static_cast<uint8_t>(environmentBlock[offset]) : 0;
}

CodeAddress WindowsMachine::codeAddress(const void* returnAddress) {
  uintptr_t image = reinterpret_cast<uintptr_t>(&__ImageBase);
  uintptr_t at = reinterpret_cast<uintptr_t>(returnAddress);
  return {static_cast<uint16_t>(image >> 16), static_cast<uint16_t>(at - image)};
}

void WindowsMachine::terminate(uint8_t status) {
  for (;;) ExitProcess(status);
}

void WindowsMachine::terminateOldStyle() {
  for (;;) ExitProcess(0);
}

MemoryArea WindowsMachine::textSpaceArea() { return {textSpace, sizeof(textSpace)}; }

namespace {
// Set while the key prompt waits: Ctrl-C or Ctrl-Break then ends the wait like a key. A
// console that turns them into signals rather than input (wine's on a terminal) reports
// them only through the handler.
HANDLE breakDuringKeyWait = nullptr;
volatile LONG waitingForKey = 0;

BOOL WINAPI onBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (waitingForKey != 0) SetEvent(breakDuringKeyWait);
  return TRUE;
}

TrapHandler trapHandler = nullptr;
PVOID trapsTaken = nullptr;

// Called at the fault itself, before any frame handler; the trap handler ends the program.
LONG WINAPI onException(EXCEPTION_POINTERS* info) {
  Trap trap;
  switch (info->ExceptionRecord->ExceptionCode) {
    // x86-64 has no INTO: Windows raises the overflow for a quotient that does not fit,
    // which DOS's divide-error trap (INT 0) takes as it takes a divide by zero.
    case EXCEPTION_INT_DIVIDE_BY_ZERO: case EXCEPTION_INT_OVERFLOW: trap = Trap::divideError; break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: trap = Trap::floatDivideByZero; break;
    case EXCEPTION_FLT_OVERFLOW: trap = Trap::floatOverflow; break;
    case EXCEPTION_FLT_INVALID_OPERATION: trap = Trap::floatInvalid; break;
    case EXCEPTION_FLT_STACK_CHECK: trap = Trap::floatStackFault; break;
    default: return EXCEPTION_CONTINUE_SEARCH;
  }
  trapHandler(trap, info->ExceptionRecord->ExceptionAddress);
  ExitProcess(255);
}
}  // namespace

// Ctrl-C and Ctrl-Break on the console change nothing while the program runs. They reach
// the handler even when the parent had them ignored, so that the key prompt can take them.
void WindowsMachine::installBreakHandler() {
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(onBreak, TRUE);
}

void WindowsMachine::takeOverTraps(TrapHandler onTrap) {
  trapHandler = onTrap;
  trapsTaken = AddVectoredExceptionHandler(1, onException);
}

void WindowsMachine::giveBackTraps() {
  if (trapsTaken != nullptr) RemoveVectoredExceptionHandler(trapsTaken);
  trapsTaken = nullptr;
}

uint16_t WindowsMachine::deviceInfo(uint16_t handle) {
  HANDLE h = win32Handle(handle);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || GetFileType(h) != FILE_TYPE_CHAR) return 0;
  uint16_t info = device_info::isCharacterDevice;
  DWORD mode;
  bool console = handle == 1 ? standardOutputIsScreen() : GetConsoleMode(h, &mode) != 0;
  if (console) info |= device_info::consoleInput | device_info::consoleOutput;
  return info;
}

namespace {
CriticalError writeFailure;
}  // namespace

// Output lost to a full disk or a closed pipe goes without a word; a device fault is what
// DOS would report through its critical-error notification.
void WindowsMachine::writeByte(uint16_t handle, uint8_t byte) {
  HANDLE h = win32Handle(handle);
  DWORD written;
  if (WriteFile(h, &byte, 1, &written, nullptr)) return;
  uint8_t code;
  if (!criticalCodeFor(GetLastError(), code)) return;
  writeFailure.happened = true;
  writeFailure.code = code;
  writeFailure.onDiskDrive = GetFileType(h) == FILE_TYPE_DISK;
}

CriticalError WindowsMachine::takeCriticalError() {
  CriticalError failure = writeFailure;
  writeFailure = {};
  return failure;
}

// The report's own output: nothing is examined, nothing is recorded.
void WindowsMachine::directConsoleOutput(uint8_t character) {
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &character, 1, &written, nullptr);
}

// Long enough for keys already on their way to arrive, so that the flush discards them.
// The pause waits on the console's input, since wine's console takes the keys typed before
// the program started from the terminal only a few tenths of a second after it is first
// asked for input.
void WindowsMachine::busyPause() {
  constexpr DWORD PAUSE_MS = 300;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(input, &mode)) {
    Sleep(PAUSE_MS);
    return;
  }
  ULONGLONG end = GetTickCount64() + PAUSE_MS;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    if (WaitForSingleObject(input, DWORD(end - now)) == WAIT_OBJECT_0) FlushConsoleInputBuffer(input);
  }
}

namespace {
// Discards the console's input, also what is still on its way into it (wine's console takes
// keys from the terminal only when it is asked for input).
void discardConsoleInput(HANDLE input) {
  FlushConsoleInputBuffer(input);
  while (WaitForSingleObject(input, 50) == WAIT_OBJECT_0) {
    INPUT_RECORD records[16];
    DWORD count = 0;
    if (!ReadConsoleInputW(input, records, 16, &count)) break;
  }
}
}  // namespace

void WindowsMachine::flushKeyboard() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (GetConsoleMode(input, &mode)) discardConsoleInput(input);
}

namespace {
bool isModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK:
    case VK_SCROLL: case VK_LWIN: case VK_RWIN:
      return true;
    default:
      return false;
  }
}
}  // namespace

// One key pressed on the console: not echoed, Ctrl-C and Ctrl-Break taken as keys too.
void WindowsMachine::flushAndReadKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD found;
  if (!GetConsoleMode(input, &found)) return;
  SetConsoleMode(input, found & ~DWORD(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  discardConsoleInput(input);
  if (breakDuringKeyWait == nullptr) breakDuringKeyWait = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ResetEvent(breakDuringKeyWait);
  InterlockedExchange(&waitingForKey, 1);
  for (;;) {
    HANDLE waitFor[2] = {input, breakDuringKeyWait};
    DWORD ready = WaitForMultipleObjects(breakDuringKeyWait != nullptr ? 2 : 1, waitFor, FALSE, INFINITE);
    if (ready != WAIT_OBJECT_0) break;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) break;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  InterlockedExchange(&waitingForKey, 0);
  SetConsoleMode(input, found);
}

}  // namespace platform
