#include "platform/dos/critical_error.h"

namespace platform::dos {

// DOS's own handler stays in place until the file services bring theirs.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

}  // namespace platform::dos
