// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The Linux machine's traps and Ctrl-C handling, on the real process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/linux/linux_machine.h"

namespace {

char programName[] = "tierfix";
char* arguments[] = {programName, nullptr};
char* noEnvironment[] = {nullptr};

// Both volatile: the compiler must divide at run time. The processor's fault is the point,
// so UBSan must not stop the run first.
volatile int dividend = 7;
volatile int zero = 0;
[[gnu::no_sanitize("integer-divide-by-zero")]] int divideByZero() { return dividend / zero; }

void exitWithTrap(platform::Trap trap, const void* faultAddress) {
  _exit(faultAddress == nullptr ? 1 : 40 + static_cast<int>(trap));
}

TEST(LinuxProcessDeathTest, IntegerDivideFaultBecomesDivideTrap) {
  EXPECT_EXIT(
      {
        platform::LinuxMachine m(1, arguments, noEnvironment);
        m.takeOverTraps(exitWithTrap);
        volatile int quotient = divideByZero();
        (void)quotient;
        _exit(2);
      },
      testing::ExitedWithCode(40 + static_cast<int>(platform::Trap::divideError)), "");
}

// Each floating-point exception code of SIGFPE becomes its trap, any other code the
// floating-point support's own fault. The signal is queued to the process with the code,
// as the kernel gives it for a fault.
void queueFloatingPointSignal(int code) {
  siginfo_t info = {};
  info.si_signo = SIGFPE;
  info.si_code = code;
  info.si_addr = reinterpret_cast<void*>(0x1000);
  syscall(SYS_rt_sigqueueinfo, getpid(), SIGFPE, &info);
}

TEST(LinuxProcessDeathTest, EachFloatingPointCodeBecomesItsTrap) {
  using platform::Trap;
  const struct {
    int code;
    Trap trap;
  } cases[] = {
      {FPE_INTDIV, Trap::divideError},       {FPE_INTOVF, Trap::overflow},
      {FPE_FLTDIV, Trap::floatDivideByZero}, {FPE_FLTOVF, Trap::floatOverflow},
      {FPE_FLTINV, Trap::floatInvalid},      {FPE_FLTUND, Trap::floatStackFault},
      {FPE_FLTRES, Trap::floatStackFault},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          platform::LinuxMachine m(1, arguments, noEnvironment);
          m.takeOverTraps(exitWithTrap);
          queueFloatingPointSignal(c.code);
          _exit(2);
        },
        testing::ExitedWithCode(40 + static_cast<int>(c.trap)), "")
        << "si_code " << c.code;
  }
}

void returnFromTrap(platform::Trap, const void*) {}

// Returning would run the faulting instruction again: a handler that comes back ends the run.
TEST(LinuxProcessDeathTest, TrapHandlerThatReturnsEndsTheRun) {
  EXPECT_EXIT(
      {
        platform::LinuxMachine m(1, arguments, noEnvironment);
        m.takeOverTraps(returnFromTrap);
        queueFloatingPointSignal(FPE_INTDIV);
        _exit(2);
      },
      testing::ExitedWithCode(255), "");
}

// The old-style end has no return code: status 0, after the gathered output is written.
TEST(LinuxProcessDeathTest, OldStyleEndWritesTheGatheredOutput) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EXIT(
      {
        if (dup2(ends[1], 1) != 1) _exit(4);
        platform::LinuxMachine m(1, arguments, noEnvironment);
        m.writeByte(1, 'x');  // gathered until a line end
        m.terminateOldStyle();
      },
      testing::ExitedWithCode(0), "");
  close(ends[1]);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);  // nothing written fails the check, never waits
  char byte = 0;
  EXPECT_EQ(read(ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(ends[0]);
}

TEST(LinuxProcessDeathTest, CtrlCChangesNothing) {
  EXPECT_EXIT(
      {
        platform::LinuxMachine m(1, arguments, noEnvironment);
        m.installBreakHandler();
        raise(SIGINT);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Standard output that takes no bytes, a closed pipe or a full device, loses them without a
// word: the program neither dies of SIGPIPE nor meets a hardware failure.
TEST(LinuxProcessDeathTest, LostStandardOutputIsNoFailure) {
  for (const char* target : {"closed pipe", "/dev/full"}) {
    EXPECT_EXIT(
        {
          int fd = -1;
          if (std::strcmp(target, "closed pipe") == 0) {
            int ends[2];
            if (pipe(ends) != 0) _exit(4);
            close(ends[0]);
            fd = ends[1];
          } else {
            fd = open(target, O_WRONLY);
          }
          if (fd < 0 || dup2(fd, 1) != 1) _exit(4);
          platform::LinuxMachine m(1, arguments, noEnvironment);
          m.installBreakHandler();
          m.writeByte(1, 'x');
          if (dup2(fd, 5) != 5) _exit(4);
          m.writeByte(5, 'x');  // a handle of its own, written at once
          bool failed = m.takeCriticalError().happened;
          m.directConsoleOutput('y');
          _exit(failed ? 3 : 0);
        },
        testing::ExitedWithCode(0), "")
        << target;
  }
}

// Given back, SIGFPE reaches the handler that was there before.
TEST(LinuxProcess, TrapsGivenBackRestoreTheFoundHandler) {
  EXPECT_EXIT(
      {
        struct sigaction mine = {};
        mine.sa_handler = [](int) { _exit(77); };
        sigemptyset(&mine.sa_mask);
        sigaction(SIGFPE, &mine, nullptr);
        platform::LinuxMachine m(1, arguments, noEnvironment);
        m.takeOverTraps(exitWithTrap);
        m.giveBackTraps();
        raise(SIGFPE);
        _exit(0);
      },
      testing::ExitedWithCode(77), "");
}

// An environment that fills DOS's block exactly (an entry, its zero, the empty entry that
// ends the block) is kept whole; one byte more is left out. The sanitizer build sees a write
// past the block.
TEST(LinuxProcess, EnvironmentFillingTheBlockExactly) {
  std::string entry = "A=" + std::string(platform::ENVIRONMENT_SIZE_MAX - 4, 'x');
  char* environment[] = {entry.data(), nullptr};
  platform::LinuxMachine filled(1, arguments, environment);
  EXPECT_EQ(filled.environmentByte(0), 'A');
  EXPECT_EQ(filled.environmentByte(platform::ENVIRONMENT_SIZE_MAX - 3), 'x');
  EXPECT_EQ(filled.environmentByte(platform::ENVIRONMENT_SIZE_MAX - 2), 0);
  EXPECT_EQ(filled.environmentByte(platform::ENVIRONMENT_SIZE_MAX - 1), 0);

  entry += 'x';
  environment[0] = entry.data();
  platform::LinuxMachine over(1, arguments, environment);
  EXPECT_EQ(over.environmentByte(0), 0);
}

// A pseudo-terminal as standard input of a child that waits for a key, with one line
// already typed ahead. The parent acts only once the typed-ahead line is gone from the
// terminal's input, so no fixed pause decides the outcome on a slow machine.
class KeyWait : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &found_), 0);
    ASSERT_EQ(write(master_, "x\r", 2), 2);
    ASSERT_TRUE(waitForPending([](int pending) { return pending == 2; }))
        << "the typed-ahead line did not arrive";
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  int pending() const {
    int n = -1;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }

  template <class Done>
  bool waitForPending(Done done) const {
    for (int i = 0; i < 2000; ++i) {
      if (done(pending())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The child's wait: its exit status says how it went (1: the key came from the typed-ahead
  // line, which is still partly there; 2: the terminal was not put back), or it dies of a
  // signal.
  void startWaiting() {
    child_ = fork();
    if (child_ == 0) {
      dup2(slave_, 0);
      platform::LinuxMachine m(1, arguments, noEnvironment);
      m.installBreakHandler();  // as start-up does: the signals that end the run
      m.flushAndReadKey();
      int left = 0;
      ioctl(0, FIONREAD, &left);
      termios after{};
      tcgetattr(0, &after);
      if (left != 0) _exit(1);
      if (std::memcmp(&after, &found_, sizeof after) != 0) _exit(2);
      _exit(0);
    }
  }

  // The child has discarded the typed-ahead line and reads its key, or it has ended.
  bool childWaitsOrEnded() {
    return waitForPending(
        [this](int n) { return n == 0 || waitpid(child_, &endStatus_, WNOHANG) == child_; });
  }

  int endOfChild() {
    if (endStatus_ == -1) waitpid(child_, &endStatus_, 0);
    child_ = -1;
    return endStatus_;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  int endStatus_ = -1;
  termios found_{};
};

TEST_F(KeyWait, TypeaheadIsDiscardedAndTheTerminalPutBack) {
  startWaiting();
  ASSERT_GT(child_, 0);
  ASSERT_TRUE(childWaitsOrEnded());
  if (endStatus_ == -1) { ASSERT_EQ(write(master_, "k", 1), 1); }
  int status = endOfChild();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: the key typed ahead ended the wait; 2: terminal not put back";
}

TEST_F(KeyWait, EndedBySignalLeavesTheTerminalAsFound) {
  startWaiting();
  ASSERT_GT(child_, 0);
  ASSERT_TRUE(childWaitsOrEnded());
  ASSERT_EQ(endStatus_, -1) << "the wait ended without a key";
  kill(child_, SIGTERM);
  int status = endOfChild();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(std::memcmp(&after, &found_, sizeof after), 0);
}

}  // namespace
