// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Linked into the coverage build alone (-DTIERFIX_COVERAGE=ON), with the linker's --wrap of
// _exit and raise: gcov writes its counts at exit, which the program never reaches, as it
// ends by _exit (its end, a trap) or by a signal raised again with its default action
// (a signal's end, a stop). Each of these writes the counts so far first; the reset lets a
// run that goes on after a stop write its later counts too.
#include <signal.h>
#include <sys/resource.h>

extern "C" {
void __gcov_dump();
void __gcov_reset();
[[noreturn]] void __real__exit(int status);
int __real_raise(int signal);

// A file size limit of the run's own (a test's) is lifted while the counts are written, as
// far as its hard limit allows, and then set again.
static void writeCounts() {
  struct rlimit found;
  bool limited = getrlimit(RLIMIT_FSIZE, &found) == 0 && found.rlim_cur != found.rlim_max;
  if (limited) {
    struct rlimit lifted = {found.rlim_max, found.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lifted);
  }
  __gcov_dump();
  __gcov_reset();
  if (limited) setrlimit(RLIMIT_FSIZE, &found);
}

[[noreturn]] void __wrap__exit(int status) {
  writeCounts();
  __real__exit(status);
}

int __wrap_raise(int signal) {
  writeCounts();
  return __real_raise(signal);
}
}
