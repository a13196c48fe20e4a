// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the units of the Windows machine share. Includes <windows.h>: never include this
// header next to the services' headers.
#pragma once

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/windows/code_pages.h"
#include "platform/windows/windows_machine.h"

namespace platform {

// The code page in which the program's bytes (command tail, environment, paths, console
// output) are read: the console's, else the system's OEM code page, as DOS programs have it.
UINT byteCodePage();

// Stands for a character that the program's code page cannot hold: a byte that no DOS name
// may hold ("Bad file name") and no number goes on with, so that a look-alike never names
// another file or reads as another level.
inline constexpr char NOT_IN_CODE_PAGE = '|';

// `wide` in the program's code page, each character exactly or as NOT_IN_CODE_PAGE. Writes at
// most `room` bytes and gives the length of the whole conversion, which may be more.
size_t exactBytes(const wchar_t* wide, size_t length, char* bytes, size_t room);

// After output written through the system: where the console has moved the window to keep
// the cursor in it, the screen's rows now count from.
void windowFollowsCursor();

// Writes the bytes of a character that writeByte holds back for a console until the
// character is whole, as they are.
void writeHeldCharacter();

// The console's control handler, from the break handler's installation on.
BOOL WINAPI onConsoleEvent(DWORD event);

// Shows the console's cursor again if the screen path has hidden it; nothing else changes.
void showCursorAgain();

// Whether the program waits for a key before it ends, so that a console that closes with it
// can be read: the console is its own (the only process attached), standard input and output
// are that console, and no program handed it handles of its own.
bool waitsBeforeClosing(DWORD attachedProcesses, bool inputIsConsole, bool outputIsConsole,
                        bool handedHandles);
inline constexpr char CLOSING_PROMPT[] = "Hit any key to close this window";

// The Win32 handle behind a DOS handle: 0 to 2 are the standard handles, files have theirs
// from the file table; INVALID_HANDLE_VALUE for none.
HANDLE win32Handle(uint16_t handle);

// The critical-error code for a Win32 error that is a device's failure; false for any other.
bool criticalCodeFor(DWORD error, uint8_t& code);

}  // namespace platform
