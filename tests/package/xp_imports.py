# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The 32-bit tierfix.exe loads on Windows XP SP3: it imports only functions that XP SP3's
KERNEL32.dll and msvcrt.dll export, from no other DLL, and its header asks for no later
Windows than XP (5.1), which refuses a program whose header names a later one.

    python3 -m tests.package.xp_imports OBJDUMP TIERFIX_EXE

OBJDUMP is mingw-w64's objdump (binutils-mingw-w64), which prints the PE header and the
import table (`objdump -p`). A function that XP SP3 lacks makes Windows refuse to start the
program ("The procedure entry point ... could not be located"), which no test under wine
shows: wine has them all.
"""

import re
import subprocess
import sys

from tests.harness.results import Tally

# Functions that Windows XP SP3 exports, by DLL (names as the import table has them). Add a
# function here only once the documentation says that XP (or Windows 2000) has it.
XP_SP3 = {
    "kernel32.dll": {
        "AddVectoredExceptionHandler", "CloseHandle", "CreateEventW", "CreateFileW", "CreateProcessW",
        "DeleteCriticalSection", "EnterCriticalSection", "ExitProcess", "FillConsoleOutputAttribute",
        "FillConsoleOutputCharacterW", "FlushConsoleInputBuffer", "FlushFileBuffers", "FreeEnvironmentStringsW",
        "FreeLibrary", "GetCommandLineW", "GetConsoleCP", "GetConsoleCursorInfo", "GetConsoleMode",
        "GetConsoleOutputCP", "GetConsoleProcessList", "GetConsoleScreenBufferInfo", "GetCurrentDirectoryW",
        "GetDriveTypeW", "GetEnvironmentStringsW", "GetFileInformationByHandle", "GetFileSizeEx", "GetFileType",
        "GetFullPathNameW", "GetLastError",
        "GetModuleHandleA", "GetModuleHandleW", "GetOEMCP", "GetProcAddress", "GetShortPathNameW",
        "GetStartupInfoA", "GetStartupInfoW", "GetStdHandle", "GetTickCount", "GetVersionExW",
        "InitializeCriticalSection", "IsDBCSLeadByteEx", "LeaveCriticalSection", "LoadLibraryA", "LoadLibraryW",
        "MultiByteToWideChar", "ReadConsoleInputW", "ReadConsoleOutputCharacterW", "ReadFile",
        "RemoveVectoredExceptionHandler", "ResetEvent", "ScrollConsoleScreenBufferW", "SetConsoleCP",
        "SetConsoleCtrlHandler", "SetConsoleCursorInfo", "SetConsoleCursorPosition", "SetConsoleMode",
        "SetConsoleOutputCP", "SetConsoleWindowInfo", "SetEndOfFile", "SetEvent", "SetFilePointer", "SetFilePointerEx",
        "SetLastError", "SetStdHandle", "SetUnhandledExceptionFilter", "Sleep", "TlsAlloc", "TlsFree", "TlsGetValue",
        "TlsSetValue", "VirtualProtect", "VirtualQuery", "WaitForMultipleObjects", "WaitForSingleObject",
        "WideCharToMultiByte", "WriteConsoleOutputW", "WriteConsoleW", "WriteFile", "lstrlenA", "lstrlenW",
    },
    "msvcrt.dll": {
        "__getmainargs", "__initenv", "__p__acmdln", "__p__commode", "__p__fmode", "__set_app_type",
        "__setusermatherr", "_amsg_exit", "_cexit", "_initterm", "_iob", "_onexit", "abort", "calloc",
        "exit", "fprintf", "free", "fwrite", "malloc", "memcpy", "memmove", "memset", "signal", "strlen",
        "strncmp", "vfprintf",
    },
}
XP = (5, 1)


def imports(dump: str) -> dict:
    """{DLL name in lower case: the names it imports} from `objdump -p`."""
    found = {}
    names = None
    for line in dump.splitlines():
        dll = re.match(r"\s*DLL Name: (\S+)", line)
        if dll:
            names = found.setdefault(dll.group(1).lower(), set())
            continue
        entry = re.match(r"\t[0-9a-f]+\t +\d+  (\S+)", line)
        if names is not None and entry:
            names.add(entry.group(1))
        elif not line.strip():
            names = None
    return found


def header_problems(dump: str) -> list:
    fields = dict(re.findall(r"^(\w+)\t+(\S+)", dump, re.MULTILINE))
    lines = []
    if "file format pei-i386" not in dump:
        lines.append("the program is no 32-bit x86 image (pei-i386)")
    for kind in ("OSystem", "Subsystem"):
        version = (int(fields.get(f"Major{kind}Version", "99")), int(fields.get(f"Minor{kind}Version", "99")))
        if version > XP:
            lines.append(f"the header asks for {kind} version {version[0]}.{version[1]}, later than XP's 5.1")
    return lines


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: python3 -m tests.package.xp_imports OBJDUMP TIERFIX_EXE")
    dump = subprocess.run([sys.argv[1], "-p", sys.argv[2]], capture_output=True, text=True, check=True).stdout
    tally = Tally()
    tally.add("header", header_problems(dump))
    found = imports(dump)
    lines = [] if found else ["no import table found"]
    for dll, names in sorted(found.items()):
        if dll not in XP_SP3:
            lines.append(f"{dll} is no DLL of the list: {', '.join(sorted(names))}")
            continue
        lines += [f"{dll} {name}: not one of XP SP3's" for name in sorted(names - XP_SP3[dll])]
    tally.add("imports", lines)
    tally.finish()


if __name__ == "__main__":
    main()
