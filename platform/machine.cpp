// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/machine.h"

namespace platform {
namespace {
Machine* current = nullptr;
}

Machine& machine() { return *current; }
void useMachine(Machine& m) { current = &m; }

}  // namespace platform
