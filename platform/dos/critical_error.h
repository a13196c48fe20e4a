// The critical-error handler (INT 24h) of the file services, taken over with the traps
// and given back with them.
#pragma once

namespace platform::dos {

void installCriticalErrorHandler();
void restoreCriticalErrorHandler();

}  // namespace platform::dos
