// The Linux machine's traps and Ctrl-C handling, on the real process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/host/host_machine.h"

namespace {

// Runs HostMachine's trap takeover, break handler and key wait against real signals and a real
// terminal. Whatever could kill or block the process happens in a child: EXPECT_EXIT makes one for
// the divide and Ctrl-C tests, a plain fork makes one for KeyWait, and the parent judges by exit
// status or fatal signal. The test of restored handlers runs in the test process itself and so has
// to put SIGFPE back.
char programName[] = "tierfix";
char* arguments[] = {programName, nullptr};
char* noEnvironment[] = {nullptr};

// Both volatile: the compiler must divide at run time. The processor's fault is the point,
// so UBSan must not stop the run first.
volatile int dividend = 7;
volatile int zero = 0;
[[gnu::no_sanitize("integer-divide-by-zero")]] int divideByZero() { return dividend / zero; }

// Reports through the exit status: 40 plus the trap number cannot be confused with 1 (no fault
// address given) or 2 (the division returned). _exit skips the exit handlers the child inherited
// from the test program.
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

// raise returns only after the signal has been handled, so exit status 0 proves the handler let
// the program go on. The default action of SIGINT would end the child by signal and fail the
// check.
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
  // One call does both jobs: it puts back the handler from before the test and reports in `after`
  // what giveBackTraps left.
  sigaction(SIGFPE, &before, &after);
  EXPECT_EQ(after.sa_handler, foundHandler);
}

// A pseudo-terminal as standard input of a child that waits for a key, with one line
// already typed ahead.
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
    int pending = 0;
    // The terminal passes input on by whole lines, so FIONREAD reaches 2 only once the line has
    // ended. Polls for about a second at most.
    for (int i = 0; i < 200 && pending < 2; ++i) {
      ioctl(slave_, FIONREAD, &pending);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(pending, 2) << "the typed-ahead line did not arrive";
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT stops SetUp early; -1 marks a descriptor that was never
    // opened.
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  // The child's wait: its exit status says how it went, or it dies of a signal.
  pid_t startWaiting() {
    pid_t pid = fork();
    if (pid == 0) {
      dup2(slave_, 0);
      platform::HostMachine m(1, arguments, noEnvironment);
      auto start = std::chrono::steady_clock::now();
      m.flushAndReadKey();
      auto waited = std::chrono::steady_clock::now() - start;
      termios after{};
      tcgetattr(0, &after);
      // The parent sends its key after 300 ms, so a wait under 150 ms can only have ended on the
      // "x" typed ahead.
      if (waited < std::chrono::milliseconds(150)) _exit(1);  // the typed-ahead key counted
      if (std::memcmp(&after, &found_, sizeof after) != 0) _exit(2);
      _exit(0);
    }
    return pid;
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
};

TEST_F(KeyWait, TypeaheadIsDiscardedAndTheTerminalPutBack) {
  pid_t child = startWaiting();
  ASSERT_GT(child, 0);
  // Gives the child time to flush first. A key sent too early would be discarded with the
  // typeahead, and waitpid would then block.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(write(master_, "k", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the key typed ahead ended the wait; 2: terminal not put back";
}

TEST_F(KeyWait, EndedBySignalLeavesTheTerminalAsFound) {
  pid_t child = startWaiting();
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(std::memcmp(&after, &found_, sizeof after), 0);
}

}  // namespace
