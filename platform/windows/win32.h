// What the units of the Windows machine share. Includes <windows.h>: never include this
// header next to the services' headers.
#pragma once

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/windows/windows_machine.h"

namespace platform {

// The code page in which the program's bytes (command tail, environment, paths, console
// output) are read: the console's, else the system's OEM code page, as DOS programs have it.
UINT byteCodePage();

// The Win32 handle behind a DOS handle: 0 to 2 are the standard handles, files have theirs
// from the file table; INVALID_HANDLE_VALUE for none.
HANDLE win32Handle(uint16_t handle);

// The critical-error code for a Win32 error that is a device's failure; false for any other.
bool criticalCodeFor(DWORD error, uint8_t& code);

}  // namespace platform
