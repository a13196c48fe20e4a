// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Signals that end or stop the program: the terminal is given back first, as the shell
// expects it, and after a stop the program takes it again where the shell left it.
#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/linux_machine.h"

namespace platform {

namespace {

// The terminal's modes while the program has set its own.
struct Modes {
  bool ours = false;
  int fd = -1;
  termios found{};
  termios set{};
};
Modes modes;

// Every signal whose default ends the program, but SIGINT, SIGPIPE and SIGXFSZ (held back
// for the whole run: Ctrl-C does nothing, output refused is lost), SIGFPE (a trap) and SIGKILL
// (cannot be caught).
constexpr int ENDING_SIGNALS[] = {SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                  SIGSEGV,   SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,   SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};
constexpr int STOPPING_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Not from the background: the handlers hold SIGTTOU, which lets the change through, over
// the modes of the job that has the terminal. A terminal that is not the controlling one
// has no foreground (tcgetpgrp fails) and gets them back.
void giveBackModes() {
  if (!modes.ours) return;
  pid_t foreground = tcgetpgrp(modes.fd);
  if (foreground < 0 || foreground == getpgrp()) tcsetattr(modes.fd, TCSANOW, &modes.found);
}

// The handler is reset as it is called; the signal, held back while it runs, then ends
// the program as it would have, so the shell sees the usual status.
void onEndingSignal(int signal) {
  awaitAnswersBeforeEnd();
  giveBackModes();
  giveBackScreen();
  raise(signal);
}

void onStoppingSignal(int signal) {
  int savedErrno = errno;
  giveBackModes();
  releaseScreenForStop();
  struct sigaction found;
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &found);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);  // stops here until the shell continues the job
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &found, nullptr);
  // In the background the terminal is the shell's: the program's modes wait for the next
  // read, which stops it again until it is in the foreground.
  if (tcgetpgrp(STDOUT_FILENO) == getpgrp() || tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    Modes interrupted = modes;  // the cursor question sets modes of its own meanwhile
    takeScreenAfterStop();
    modes = interrupted;
    if (modes.ours) tcsetattr(modes.fd, TCSANOW, &modes.set);
  } else {
    drawNoMore();
  }
  errno = savedErrno;
}

// A signal ignored when the program started stays ignored (nohup, a shell without job
// control).
bool ignoredAtStart(int signal) {
  struct sigaction found;
  return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

sigset_t stoppingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : STOPPING_SIGNALS) sigaddset(&set, s);
  return set;
}

void handleEndingAndStoppingSignals() {
  static bool handled = false;
  if (handled) return;
  handled = true;
  struct sigaction ending = {};
  ending.sa_handler = onEndingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigfillset(&ending.sa_mask);
  for (int s : ENDING_SIGNALS) {
    if (!ignoredAtStart(s)) sigaction(s, &ending, nullptr);
  }
  // Restarted: a read or a mode change that met the stop goes on after it.
  struct sigaction stopping = {};
  stopping.sa_handler = onStoppingSignal;
  stopping.sa_flags = SA_RESTART;
  stopping.sa_mask = stoppingSet();
  for (int s : STOPPING_SIGNALS) {
    if (!ignoredAtStart(s)) sigaction(s, &stopping, nullptr);
  }
}

}  // namespace

// Not held against stops: in the background the change stops the program (SIGTTOU) until
// it is in the foreground, where the change is made.
bool setTerminalModes(int fd, const termios& found, const termios& set) {
  handleEndingAndStoppingSignals();
  modes.fd = fd;
  modes.found = found;
  modes.set = set;
  modes.ours = true;
  return tcsetattr(fd, TCSANOW, &set) == 0;
}

void restoreTerminalModes() {
  StopsHeld held;
  giveBackModes();
  modes.ours = false;
}

StopsHeld::StopsHeld(bool hold) : held_(hold) {
  if (!held_) return;
  sigset_t stops = stoppingSet();
  sigprocmask(SIG_BLOCK, &stops, &found_);
}

StopsHeld::~StopsHeld() {
  if (held_) sigprocmask(SIG_SETMASK, &found_, nullptr);
}

}  // namespace platform
