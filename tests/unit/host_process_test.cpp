// The Linux machine's traps and Ctrl-C handling, on the real process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/host/host_machine.h"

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

TEST(HostProcessDeathTest, IntegerDivideFaultBecomesDivideTrap) {
  EXPECT_EXIT(
      {
        platform::HostMachine m(1, arguments, noEnvironment);
        m.takeOverTraps(exitWithTrap);
        volatile int quotient = divideByZero();
        (void)quotient;
        _exit(2);
      },
      testing::ExitedWithCode(40 + static_cast<int>(platform::Trap::divideError)), "");
}

TEST(HostProcessDeathTest, CtrlCChangesNothing) {
  EXPECT_EXIT(
      {
        platform::HostMachine m(1, arguments, noEnvironment);
        m.installBreakHandler();
        raise(SIGINT);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

void foundHandler(int) {}

TEST(HostProcess, TrapsGivenBackRestoreTheFoundHandler) {
  struct sigaction mine = {}, before = {}, after = {};
  mine.sa_handler = foundHandler;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGFPE, &mine, &before);
  platform::HostMachine m(1, arguments, noEnvironment);
  m.takeOverTraps(exitWithTrap);
  struct sigaction during = {};
  sigaction(SIGFPE, nullptr, &during);
  EXPECT_NE(during.sa_handler, foundHandler);
  m.giveBackTraps();
  sigaction(SIGFPE, &before, &after);
  EXPECT_EQ(after.sa_handler, foundHandler);
}

}  // namespace
