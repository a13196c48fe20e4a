// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The Windows machine's traps and conversions, on a real process under wine
// (tests/process/windows.py).
//
//     process_test.exe divide | raise N | given_back | waits_before_closing | console_events |
//                      conversions_before_vista | stale_standard_handles |
//                      conversions_as_documented | lead_bytes_under_932
//
// Ends with 0 when the case holds, else with a status that names what went wrong: 2 the
// fault's address outside the dividing function, 40 + the trap's number another trap, 3 to 7 no
// trap, 10 + the row of the decision's table that it answers otherwise, 20 to 24 a console event
// answered otherwise (8: standard output is no console screen), 30 to 34 a conversion, 50 to
// 54 a standard handle, 60 to 67 a conversion under UTF-8 as Windows answers it, 70 and 71
// the lead bytes.
#include "platform/windows/win32.h"

namespace {

constexpr int TRAP_STATUS = 40;

// Volatile: the compiler must divide at run time. The processor's fault is the point.
volatile int dividend = 7;
volatile int zero = 0;

[[gnu::noinline]] int divideByZero() { return dividend / zero; }

platform::Trap expected;
bool faultInDivide;  // the fault's address must lie in divideByZero

// 0 when the trap is the one expected, at the right place; else 40 + the trap's number.
[[noreturn]] void exitWithTrap(platform::Trap trap, const void* faultAddress) {
  constexpr uintptr_t FUNCTION_SIZE_MAX = 64;
  auto function = reinterpret_cast<uintptr_t>(&divideByZero);
  auto at = reinterpret_cast<uintptr_t>(faultAddress);
  if (faultInDivide && !(at >= function && at - function < FUNCTION_SIZE_MAX)) ExitProcess(2);
  ExitProcess(trap == expected ? 0 : TRAP_STATUS + static_cast<int>(trap));
}

// The program's own handler, called after any other: ends with 0 when it sees the divide by zero.
LONG WINAPI seeFaultAfterTheTraps(EXCEPTION_POINTERS* info) {
  ExitProcess(info->ExceptionRecord->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO ? 0 : 6);
}

// Points the program's import NAME at `replacement`; gives what it pointed at, or null when
// the program has no such import.
void* replaceImport(const char* name, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& table =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + table.VirtualAddress);
       dll->Name != 0; ++dll) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      void* was = reinterpret_cast<void*>(slots->u1.Function);
      DWORD protection;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
      return was;
    }
  }
  return nullptr;
}

// WideCharToMultiByte as Windows before Vista answers it: WC_ERR_INVALID_CHARS refused.
decltype(&WideCharToMultiByte) systemWideToBytes;
int flagRefusals = 0;
int WINAPI wideToBytesBeforeVista(UINT page, DWORD flags, LPCWCH wide, int units, LPSTR bytes,
                                  int room, LPCCH defaultCharacter, LPBOOL defaultUsed) {
  if ((flags & WC_ERR_INVALID_CHARS) != 0) {
    ++flagRefusals;
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return systemWideToBytes(page, flags, wide, units, bytes, room, defaultCharacter, defaultUsed);
}

// Under UTF-8 on a system that refuses WC_ERR_INVALID_CHARS: characters convert exactly, a
// lone surrogate (which UTF-8 cannot encode) becomes the stand-in, and the system is asked
// with the flag only once. 0 when so; 30 to 34 name what differs.
int conversionsBeforeVista() {
  if (!SetConsoleCP(CP_UTF8)) return 30;
  systemWideToBytes = reinterpret_cast<decltype(&WideCharToMultiByte)>(
      replaceImport("WideCharToMultiByte", reinterpret_cast<void*>(&wideToBytesBeforeVista)));
  if (systemWideToBytes == nullptr) return 31;
  const wchar_t wide[] = {L'a',   0x00E9, 0xD83D,
                          0xDE00, 0xD800, L'b'};  // a, é, U+1F600, a lone surrogate, b
  const char utf8[] = "a\xC3\xA9\xF0\x9F\x98\x80|b";
  char bytes[16];
  size_t n = platform::exactBytes(wide, sizeof(wide) / sizeof(wide[0]), bytes, sizeof(bytes));
  if (n != sizeof(utf8) - 1) return 32;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != utf8[i]) return 33;
  }
  return flagRefusals == 1 ? 0 : 34;
}

// The conversions as Windows answers them, where wine takes more: Microsoft documents that
// UTF-8 and GB18030 take only the flag that refuses invalid input (and no default
// character), that the code pages below take no flag at all, and that WC_ERR_INVALID_CHARS
// is for UTF-8 and GB18030 alone. Anything else fails with ERROR_INVALID_FLAGS.
bool isUtf8OrGb18030(UINT page) { return page == CP_UTF8 || page == 54936; }
bool takesNoFlagAtAll(UINT page) {
  const UINT pages[] = {42, 50220, 50221, 50222, 50225, 50227, 50229, 65000};
  for (UINT p : pages) {
    if (page == p) return true;
  }
  return page >= 57002 && page <= 57011;
}

decltype(&MultiByteToWideChar) systemBytesToWide;
int refusals = 0;
int WINAPI bytesToWideAsDocumented(UINT page, DWORD flags, LPCCH bytes, int length, LPWSTR wide,
                                   int room) {
  DWORD allowed = takesNoFlagAtAll(page) ? 0
                  : isUtf8OrGb18030(page)
                      ? MB_ERR_INVALID_CHARS
                      : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  if ((flags & ~allowed) != 0) {
    ++refusals;
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return systemBytesToWide(page, flags, bytes, length, wide, room);
}

int WINAPI wideToBytesAsDocumented(UINT page, DWORD flags, LPCWCH wide, int units, LPSTR bytes,
                                   int room, LPCCH defaultCharacter, LPBOOL defaultUsed) {
  bool refused = takesNoFlagAtAll(page)  ? flags != 0
                 : isUtf8OrGb18030(page) ? (flags & ~DWORD(WC_ERR_INVALID_CHARS)) != 0 ||
                                               defaultCharacter != nullptr || defaultUsed != nullptr
                                         : (flags & WC_ERR_INVALID_CHARS) != 0;
  if (refused) {
    ++refusals;
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return systemWideToBytes(page, flags, wide, units, bytes, room, defaultCharacter, defaultUsed);
}

// Under UTF-8 with the conversions as documented: the screen shows what is drawn, a name
// converts both ways, and no conversion was refused. 0 when so; 60 to 67 name what differs.
int conversionsAsDocumented() {
  if (!SetConsoleCP(CP_UTF8) || !SetConsoleOutputCP(CP_UTF8)) return 60;
  systemBytesToWide = reinterpret_cast<decltype(&MultiByteToWideChar)>(
      replaceImport("MultiByteToWideChar", reinterpret_cast<void*>(&bytesToWideAsDocumented)));
  systemWideToBytes = reinterpret_cast<decltype(&WideCharToMultiByte)>(
      replaceImport("WideCharToMultiByte", reinterpret_cast<void*>(&wideToBytesAsDocumented)));
  if (systemBytesToWide == nullptr || systemWideToBytes == nullptr) return 61;
  platform::WindowsMachine m;
  if (!platform::standardOutputIsScreen()) return 8;
  const char drawn[] = "Ready.";
  m.writeCells(0, 0, 0, reinterpret_cast<const uint8_t*>(drawn), 6, 7);
  CONSOLE_SCREEN_BUFFER_INFO info;
  wchar_t shown[6];
  DWORD read = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleScreenBufferInfo(out, &info) ||
      !ReadConsoleOutputCharacterW(out, shown, 6, COORD{info.srWindow.Left, info.srWindow.Top},
                                   &read) ||
      read != 6) {
    return 62;
  }
  for (int i = 0; i < 6; ++i) {
    if (shown[i] != wchar_t(drawn[i])) return 63;
  }
  const wchar_t name[] = L"ROVAKE\x03A3";
  char bytes[16];
  if (platform::exactBytes(name, 7, bytes, sizeof(bytes)) != 8 || bytes[6] != '\xCE' ||
      bytes[7] != '\xA3')
    return 64;
  wchar_t folder[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, folder);
  char path[MAX_PATH + 16];
  int length =
      n == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, folder, -1, path, MAX_PATH, nullptr, nullptr);
  if (length == 0) return 65;
  lstrcatA(path, "ROVAKE\xCE\xA3.GAM");
  platform::DosAnswer made = m.createFile(path);
  if (made.failed) return 66;
  m.closeHandle(made.value);
  wchar_t wide[MAX_PATH + 16];
  lstrcpyW(wide, folder);
  lstrcatW(wide, L"ROVAKE\x03A3.GAM");
  if (!DeleteFileW(wide)) return 66;
  return refusals == 0 ? 0 : 67;
}

// Code page 932's lead bytes, 81-9F and E0-FC, in DOS's form. 0 when so, 70 when the console
// cannot take the code page, 71 when the ranges differ.
int leadBytesUnder932() {
  if (!SetConsoleCP(932)) return 70;
  platform::WindowsMachine m;
  const uint8_t wanted[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  const uint8_t* ranges = m.leadByteRanges();
  for (uint8_t b : wanted) {
    if (*ranges++ != b) return 71;
  }
  return 0;
}

// Standard output whose value is no open handle any more (one that the starting program
// closed), and no standard error at all: the machine gives both the null device before any
// file is opened, so the save file, which the system may give the stale value, never becomes
// standard output. 0 when so; 50 to 54 name what differs.
int staleStandardHandles() {
  wchar_t folder[MAX_PATH], wide[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"tfx", 0, wide) == 0)
    return 50;
  HANDLE closed =
      CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (closed == INVALID_HANDLE_VALUE) return 50;
  CloseHandle(closed);
  SetStdHandle(STD_OUTPUT_HANDLE, closed);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  platform::WindowsMachine m;
  char path[MAX_PATH];
  int length = 0;
  for (; wide[length] != 0; ++length)
    path[length] = char(wide[length]);  // the temporary folder's name is ASCII
  path[length] = 0;
  platform::DosAnswer save = m.openFile(path, platform::access_mode::READ_WRITE);
  if (save.failed) return 51;
  m.writeByte(1, 'X');
  m.writeByte(2, 'Y');
  m.closeHandle(save.value);
  WIN32_FILE_ATTRIBUTE_DATA after;
  bool untouched =
      GetFileAttributesExW(wide, GetFileExInfoStandard, &after) && after.nFileSizeLow == 0;
  DeleteFileW(wide);
  if (!untouched) return 52;
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_CHAR) return 53;
  if (GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_CHAR) return 54;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 3;
  const wchar_t* which = argv[1];
  // Before the machine, which reads the command line in the code page.
  if (lstrcmpW(which, L"conversions_before_vista") == 0) return conversionsBeforeVista();
  if (lstrcmpW(which, L"conversions_as_documented") == 0) return conversionsAsDocumented();
  if (lstrcmpW(which, L"lead_bytes_under_932") == 0) return leadBytesUnder932();
  // Before the machine, which takes hold of the standard handles.
  if (lstrcmpW(which, L"stale_standard_handles") == 0) return staleStandardHandles();
  platform::WindowsMachine m;
  if (lstrcmpW(which, L"divide") == 0) {
    // An integer divide by zero becomes the divide-error trap, at the dividing instruction.
    expected = platform::Trap::divideError;
    faultInDivide = true;
    m.takeOverTraps(exitWithTrap);
    volatile int quotient = divideByZero();
    (void)quotient;
    return 4;
  }
  // "raise N": the system's Nth arithmetic exception becomes its trap.
  const struct {
    DWORD code;
    platform::Trap trap;
  } kinds[] = {
      {EXCEPTION_INT_DIVIDE_BY_ZERO, platform::Trap::divideError},
      {EXCEPTION_INT_OVERFLOW, platform::Trap::divideError},  // a quotient that does not fit
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, platform::Trap::floatDivideByZero},
      {EXCEPTION_FLT_OVERFLOW, platform::Trap::floatOverflow},
      {EXCEPTION_FLT_INVALID_OPERATION, platform::Trap::floatInvalid},
      {EXCEPTION_FLT_STACK_CHECK, platform::Trap::floatStackFault},
  };
  if (argc == 3 && lstrcmpW(which, L"raise") == 0) {
    unsigned n = unsigned(argv[2][0] - L'0');
    if (n >= sizeof(kinds) / sizeof(kinds[0])) return 3;
    expected = kinds[n].trap;
    m.takeOverTraps(exitWithTrap);
    RaiseException(kinds[n].code, 0, 0, nullptr);
    return 5;
  }
  if (lstrcmpW(which, L"given_back") == 0) {
    // Given back, the traps take no fault: a handler of the program's own, called after
    // any other, sees it.
    expected = platform::Trap::floatStackFault;
    m.takeOverTraps(exitWithTrap);
    m.giveBackTraps();
    PVOID own = AddVectoredExceptionHandler(0, seeFaultAfterTheTraps);
    (void)own;
    volatile int quotient = divideByZero();
    (void)quotient;
    return 7;
  }
  if (lstrcmpW(which, L"console_events") == 0) {
    // With the cursor hidden by the screen path: Ctrl-Break changes nothing, and the events
    // that end the program show the cursor before the system ends it.
    if (!platform::standardOutputIsScreen()) return 8;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_CURSOR_INFO cursor;
    m.hideCursor();
    if (platform::onConsoleEvent(CTRL_BREAK_EVENT) != TRUE) return 20;
    if (!GetConsoleCursorInfo(out, &cursor) || cursor.bVisible) return 21;
    const DWORD endings[] = {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT};
    for (DWORD ending : endings) {
      m.hideCursor();
      if (platform::onConsoleEvent(ending) != FALSE) return 22;
      if (!GetConsoleCursorInfo(out, &cursor)) return 23;
      if (!cursor.bVisible) return 24;
    }
    return 0;
  }
  if (lstrcmpW(which, L"waits_before_closing") == 0) {
    // The decision alone, for what wine cannot make: handles handed over with a console of
    // the program's own, and a console that several programs share.
    const struct {
      DWORD attached;
      bool input, output, handed, waits;
    } table[] = {
        {1, true, true, false, true},   // opened from Explorer
        {2, true, true, false, false},  // from cmd, in its console
        {3, true, true, false, false},
        {1, false, true, false, false},  // standard input redirected
        {1, true, false, false, false},  // standard output redirected
        {1, true, true, true, false},    // the starting program's own handles
        {0, true, true, false, false},   // no console
    };
    for (int row = 0; row < int(sizeof(table) / sizeof(table[0])); ++row) {
      const auto& t = table[row];
      if (platform::waitsBeforeClosing(t.attached, t.input, t.output, t.handed) != t.waits)
        return 10 + row;
    }
    return 0;
  }
  return 3;
}
