// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Process, traps and console handles of Windows.
#include "platform/windows/win32.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // set by the linker: the first byte of the program image

namespace platform {

namespace {
char environmentBlock[ENVIRONMENT_SIZE_MAX];
uint8_t textSpace[65520];

// The command line after the program's name, split off as Windows splits it: a quote
// anywhere in the name opens or closes a quoted part, and a blank or tab outside one ends
// the name. The tail starts at that blank.
const wchar_t* afterProgramName(const wchar_t* line) {
  bool quoted = false;
  for (; *line != 0; ++line) {
    if (*line == L'"') {
      quoted = !quoted;
    } else if (!quoted && (*line == L' ' || *line == L'\t')) {
      break;
    }
  }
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
    size_t n = exactBytes(e, size_t(lstrlenW(e)), entry, sizeof(entry));
    if (at + n + 2 > sizeof(environmentBlock)) continue;
    CopyMemory(environmentBlock + at, entry, n);
    at += n;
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

namespace {
// Set once the system has refused WC_ERR_INVALID_CHARS, as Windows before Vista does.
bool invalidCharsFlagRefused = false;

// One character (a surrogate pair is one) in the code page, or 0 bytes when the code page
// cannot hold it exactly. No best fit (UTF-8 and GB18030 take only the flag that refuses
// what they cannot encode, where the system has it), and the bytes must convert back to the
// same character, which also finds a default character put in its place, or what UTF-8 or
// GB18030 encoded without the flag. The default-character arguments stay null, as UTF-7,
// UTF-8 and GB18030 require.
int exactCharacter(UINT page, const wchar_t* character, int units, char (&bytes)[8]) {
  DWORD toBytes = conversionFlags(page, Conversion::exactToBytes);
  if (toBytes == WC_ERR_INVALID_CHARS && invalidCharsFlagRefused) toBytes = 0;
  int n =
      WideCharToMultiByte(page, toBytes, character, units, bytes, sizeof(bytes), nullptr, nullptr);
  if (n <= 0 && toBytes == WC_ERR_INVALID_CHARS && GetLastError() == ERROR_INVALID_FLAGS) {
    invalidCharsFlagRefused = true;
    n = WideCharToMultiByte(page, 0, character, units, bytes, sizeof(bytes), nullptr, nullptr);
  }
  if (n <= 0) return 0;
  wchar_t back[8];
  int m =
      MultiByteToWideChar(page, conversionFlags(page, Conversion::exactToWide), bytes, n, back, 8);
  if (m != units) return 0;
  for (int i = 0; i < units; ++i) {
    if (back[i] != character[i]) return 0;
  }
  return n;
}
}  // namespace

size_t exactBytes(const wchar_t* wide, size_t length, char* bytes, size_t room) {
  UINT page = byteCodePage();
  size_t at = 0;
  for (size_t i = 0; i < length;) {
    int units =
        i + 1 < length && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
    char one[8];
    int n = exactCharacter(page, wide + i, units, one);
    if (n == 0) {
      one[0] = NOT_IN_CODE_PAGE;
      n = 1;
    }
    for (int k = 0; k < n; ++k, ++at) {
      if (at < room) bytes[at] = one[k];
    }
    i += size_t(units);
  }
  return at;
}

namespace {
// A standard handle that is missing, or whose value is no open handle, becomes the null
// device before any file is opened, as though redirected to it: a value left behind could
// otherwise be given to the save file, and every line written to standard output would go
// into it.
void holdMissingStandardHandles() {
  const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : standard) {
    HANDLE h = GetStdHandle(which);
    SetLastError(NO_ERROR);
    if (h != nullptr && h != INVALID_HANDLE_VALUE &&
        (GetFileType(h) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR)) {
      continue;
    }
    DWORD access = which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
    HANDLE null = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) {
      SetStdHandle(which, null);
    } else if (h != nullptr && h != INVALID_HANDLE_VALUE) {
      ExitProcess(255);  // nothing can hold the value, and the save file must never get it
    }
  }
}
}  // namespace

// The raw command line after the program's name, as typed: no splitting, no quote handling.
// Its length is that of the whole conversion, so that a tail too long for DOS is refused.
WindowsMachine::WindowsMachine() {
  holdMissingStandardHandles();
  const wchar_t* rest = afterProgramName(GetCommandLineW());
  char tail[COMMAND_TAIL_MAX + 1];
  size_t length = exactBytes(rest, size_t(lstrlenW(rest)), tail, sizeof(tail));
  setCommandTail(reinterpret_cast<const uint8_t*>(tail), length);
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

bool waitsBeforeClosing(DWORD attachedProcesses, bool inputIsConsole, bool outputIsConsole,
                        bool handedHandles) {
  return attachedProcesses == 1 && inputIsConsole && outputIsConsole && !handedHandles;
}

namespace {
bool keyWaitedFor = false;
}  // namespace

// Opened from Explorer (or a file dropped on it), the program has a console of its own, which
// closes as it ends: its last lines wait for a key, unless one was waited for already. The
// key ends the prompt's line, as the key prompt's does, for a console that outlives the
// program after all (wine's on a terminal, whose shell writes next).
void WindowsMachine::waitIfConsoleCloses() {
  if (keyWaitedFor) return;
  DWORD attached[2];
  DWORD count = GetConsoleProcessList(attached, 2);
  STARTUPINFOW start;
  GetStartupInfoW(&start);
  DWORD mode;
  bool input = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  bool output = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  if (!waitsBeforeClosing(count, input, output, (start.dwFlags & STARTF_USESTDHANDLES) != 0))
    return;
  for (const char* c = CLOSING_PROMPT; *c != 0; ++c) directConsoleOutput(uint8_t(*c));
  flushAndReadKey();
  directConsoleOutput('\r');
  directConsoleOutput('\n');
}

void WindowsMachine::terminate(uint8_t status) {
  writeHeldCharacter();
  waitIfConsoleCloses();
  for (;;) ExitProcess(status);
}

void WindowsMachine::terminateOldStyle() {
  writeHeldCharacter();
  for (;;) ExitProcess(0);
}

MemoryArea WindowsMachine::textSpaceArea() { return {textSpace, sizeof(textSpace)}; }

namespace {
// Set while the key prompt waits: Ctrl-C or Ctrl-Break then ends the wait like a key. A
// console that turns them into signals rather than input (wine's on a terminal) reports
// them only through the handler.
HANDLE breakDuringKeyWait = nullptr;
volatile LONG waitingForKey = 0;
}  // namespace

// Ctrl-C and Ctrl-Break change nothing (during the key wait they end it, as keys). The
// console closing, a log-off or a shut-down end the program once the handler returns: the
// cursor is shown again first, so that a console that outlives the program (one that other
// programs share) does not keep it hidden.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (waitingForKey != 0) SetEvent(breakDuringKeyWait);
    return TRUE;
  }
  showCursorAgain();
  return FALSE;
}

namespace {
TrapHandler trapHandler = nullptr;
PVOID trapsTaken = nullptr;

// Called at the fault itself, before any frame handler; the trap handler ends the program.
LONG WINAPI onException(EXCEPTION_POINTERS* info) {
  Trap trap;
  switch (info->ExceptionRecord->ExceptionCode) {
    // x86-64 has no INTO: Windows raises the overflow for a quotient that does not fit,
    // which DOS's divide-error trap (INT 0) takes as it takes a divide by zero.
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW: trap = Trap::divideError; break;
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
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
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
  uint16_t info = device_info::IS_CHARACTER_DEVICE;
  DWORD mode;
  bool console = handle == 1 ? standardOutputIsScreen() : GetConsoleMode(h, &mode) != 0;
  if (console) info |= device_info::CONSOLE_INPUT | device_info::CONSOLE_OUTPUT;
  return info;
}

namespace {
CriticalError writeFailure;

// Output lost to a full disk or a closed pipe goes without a word; a device fault is what
// DOS would report through its critical-error notification.
void writeBytes(HANDLE h, const uint8_t* bytes, DWORD count) {
  DWORD written;
  if (WriteFile(h, bytes, count, &written, nullptr)) return;
  uint8_t code;
  if (!criticalCodeFor(GetLastError(), code)) return;
  writeFailure.happened = true;
  writeFailure.code = code;
  writeFailure.onDiskDrive = GetFileType(h) == FILE_TYPE_DISK;
}

// The console decodes each write on its own, in its output code page: a character of several
// bytes (UTF-8, a double-byte code page) written a byte at a time would show as one
// replacement character per byte. Its first bytes are held until it is whole; any other byte
// lets what is held go as it is.
struct HeldCharacter {
  HANDLE to = nullptr;
  UINT page = 0;
  uint8_t bytes[4] = {};
  DWORD count = 0;
  DWORD length = 0;
};
HeldCharacter held;

DWORD characterLength(UINT page, uint8_t lead) {
  if (page == CP_UTF8)
    return lead >= 0xC2 && lead <= 0xDF   ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 1;
  return IsDBCSLeadByteEx(page, lead) ? 2 : 1;
}

bool continuesCharacter(UINT page, uint8_t byte) {
  return page == CP_UTF8 ? byte >= 0x80 && byte <= 0xBF : byte >= 0x40;
}
}  // namespace

void writeHeldCharacter() {
  if (held.count == 0) return;
  DWORD count = held.count;
  held.count = 0;
  writeBytes(held.to, held.bytes, count);
}

void WindowsMachine::writeByte(uint16_t handle, uint8_t byte) {
  HANDLE h = win32Handle(handle);
  if (held.count > 0 && h == held.to && continuesCharacter(held.page, byte)) {
    held.bytes[held.count++] = byte;
    if (held.count == held.length) writeHeldCharacter();
    return;
  }
  writeHeldCharacter();
  DWORD mode;
  if (byte >= 0x80 && GetConsoleMode(h, &mode)) {
    UINT page = GetConsoleOutputCP();
    DWORD length = characterLength(page, byte);
    if (length > 1) {
      held = {h, page, {byte}, 1, length};
      return;
    }
  }
  writeBytes(h, &byte, 1);
}

CriticalError WindowsMachine::takeCriticalError() {
  CriticalError failure = writeFailure;
  writeFailure = {};
  return failure;
}

// The report's own output: nothing is examined, nothing is recorded. A line end on the
// window's last row moves the window down.
void WindowsMachine::directConsoleOutput(uint8_t character) {
  writeHeldCharacter();
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &character, 1, &written, nullptr);
  windowFollowsCursor();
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
  // The time passed as a difference of tick counts, which holds across the count's wrap to 0
  // after 49.7 days.
  DWORD start = GetTickCount();
  for (DWORD passed = 0; passed < PAUSE_MS; passed = GetTickCount() - start) {
    if (WaitForSingleObject(input, PAUSE_MS - passed) == WAIT_OBJECT_0)
      FlushConsoleInputBuffer(input);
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
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}
}  // namespace

// One key pressed on the console: not echoed, Ctrl-C and Ctrl-Break taken as keys too.
void WindowsMachine::flushAndReadKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD found;
  if (!GetConsoleMode(input, &found)) return;
  SetConsoleMode(input,
                 found & ~DWORD(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  discardConsoleInput(input);
  if (breakDuringKeyWait == nullptr)
    breakDuringKeyWait = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ResetEvent(breakDuringKeyWait);
  InterlockedExchange(&waitingForKey, 1);
  for (;;) {
    HANDLE waitFor[2] = {input, breakDuringKeyWait};
    DWORD ready =
        WaitForMultipleObjects(breakDuringKeyWait != nullptr ? 2 : 1, waitFor, FALSE, INFINITE);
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
  keyWaitedFor = true;
}

}  // namespace platform
