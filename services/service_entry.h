// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Marks the entry of a service that the tool calls, so that a failure deep inside the
// services is reported at the tool's own call site. Such a service is defined with
// SERVICE_CALLED_BY_TOOL, below.
#pragma once

#include <stdint.h>

class ServiceEntry {
 public:
  explicit ServiceEntry(const void* returnAddress) {
    if (depth_++ == 0) toolCallSite_ = returnAddress;
  }
  ~ServiceEntry() { --depth_; }
  ServiceEntry(const ServiceEntry&) = delete;
  ServiceEntry& operator=(const ServiceEntry&) = delete;

  // The return address of the tool's latest call into the services.
  static const void* toolCallSite() { return toolCallSite_; }
  // Whether a service is running now, rather than the tool's own code.
  static bool inService() { return depth_ != 0; }
  // A raise never returns, so a test that catches the end of a run starts afresh.
  static void reset() {
    depth_ = 0;
    toolCallSite_ = nullptr;
  }

 private:
  static inline uint8_t depth_ = 0;
  static inline const void* toolCallSite_ = nullptr;
};

// Defines a service that the tool calls, kept out of line (so that its return address lies in
// the tool's code) and entered with that address; one macro, so that neither half is missed.
// The body follows the signature without braces of its own (a scope of its own would change
// the code that the compiler makes of a returned object):
//   SERVICE_CALLED_BY_TOOL(int16_t textLength(TextView s),
//     return static_cast<int16_t>(s.length);
//   )
#define SERVICE_CALLED_BY_TOOL(signature, ...)             \
  [[gnu::noinline]] signature {                            \
    const ServiceEntry entry(__builtin_return_address(0)); \
    __VA_ARGS__                                            \
  }
