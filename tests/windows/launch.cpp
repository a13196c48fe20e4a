// Runs a program with an exact command tail: wine builds a program's command line from Unix
// arguments by quoting them again and decodes their bytes by the locale.
//
//     launch.exe TAIL_FILE PROGRAM
//
// The command line is PROGRAM in quotes followed by the bytes of TAIL_FILE as they are,
// read in the console's code page (the one the program reads them back in). The program
// inherits the standard handles; launch.exe ends with its exit status, or 1 when it cannot
// be started.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

void say(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    say("usage: launch.exe TAIL_FILE PROGRAM\n");
    return 1;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    say("launch.exe: cannot open the tail file\n");
    return 1;
  }
  static char tail[4096];
  DWORD length = 0;
  BOOL read = ReadFile(file, tail, sizeof(tail), &length, nullptr);
  CloseHandle(file);
  if (!read) {
    say("launch.exe: cannot read the tail file\n");
    return 1;
  }
  UINT page = GetConsoleCP();
  if (page == 0) page = GetOEMCP();

  static wchar_t line[8192];
  int at = 0;
  line[at++] = L'"';
  for (const wchar_t* c = argv[2]; *c != 0 && at < 4000; ++c) line[at++] = *c;
  line[at++] = L'"';
  at += MultiByteToWideChar(page, 0, tail, int(length), line + at, 8000 - at);
  line[at] = 0;

  STARTUPINFOW start{};
  start.cb = sizeof(start);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
    say("launch.exe: cannot start the program\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return int(status);
}
