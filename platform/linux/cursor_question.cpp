// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The cursor question: where the terminal's cursor is, asked on the terminal's own line.
#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/terminal.h"

namespace platform {

namespace {

// Every answering terminal sends the device-attributes answer, so the wait for it ends as
// soon as it comes, however slow the link: long enough for a round trip of many seconds,
// which a terminal that answers neither question costs once (it gets plain lines, and no
// question again). An answer given up for would reach the shell as typed text. The second
// answer comes right behind the first, which a terminal that does not know the second
// question must not make wait the whole time.
constexpr int ANSWER_WAIT_MS = 20000;
constexpr int SECOND_ANSWER_WAIT_MS = 500;

int64_t millisecondsNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The terminal's answers among the bytes read so far: "ESC [ row ; column R" to the cursor
// question, then "ESC [ ? ... c" to the device-attributes question, which every terminal of
// the VT100 family answers, and answers after the first: it marks the end of the answers.
// Whatever else was read is keys typed meanwhile.
struct Answers {
  bool position = false;
  bool attributes = false;
  int row = 0;
  int column = 0;
  size_t positionStart = 0;  // where each answer lies among the bytes
  size_t positionEnd = 0;
  size_t attributesStart = 0;
  size_t attributesEnd = 0;
};

// The length of a position answer at `at`, or 0.
size_t positionAnswerAt(const char* bytes, size_t length, size_t at, int& row, int& column) {
  size_t i = at + 2;
  int values[2] = {0, 0};
  int index = 0;
  bool digits = false;
  for (; i < length; ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      values[index] = values[index] * 10 + (c - '0');
      digits = true;
      if (values[index] > 9999) return 0;
    } else if (c == ';' && index == 0 && digits) {
      index = 1;
      digits = false;
    } else if (c == 'R' && index == 1 && digits && values[0] >= 1 && values[1] >= 1) {
      row = values[0];
      column = values[1];
      return i + 1 - at;
    } else {
      return 0;
    }
  }
  return 0;
}

// The length of a device-attributes answer at `at`, or 0.
size_t attributesAnswerAt(const char* bytes, size_t length, size_t at) {
  if (at + 2 >= length || bytes[at + 2] != '?') return 0;
  for (size_t i = at + 3; i < length; ++i) {
    char c = bytes[i];
    if (c == 'c') return i + 1 - at;
    if (!(c >= '0' && c <= '9') && c != ';') return 0;
  }
  return 0;
}

Answers parseAnswers(const char* bytes, size_t length) {
  Answers a;
  for (size_t i = 0; i + 1 < length && !a.attributes; ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    if (!a.position) {
      size_t n = positionAnswerAt(bytes, length, i, a.row, a.column);
      if (n > 0) {
        a.position = true;
        a.positionStart = i;
        a.positionEnd = i + n;
        i += n - 1;
        continue;
      }
    }
    size_t n = attributesAnswerAt(bytes, length, i);
    if (n > 0) {
      a.attributes = true;
      a.attributesStart = i;
      a.attributesEnd = i + n;
    }
  }
  if (!a.position) a.positionStart = a.positionEnd = a.attributes ? a.attributesStart : length;
  if (!a.attributes) a.attributesStart = a.attributesEnd = length;
  return a;
}

// Keys that came with the answer go back into the terminal's input, as if typed again.
void giveBackInput(int terminalFd, const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (ioctl(terminalFd, TIOCSTI, bytes + i) != 0) return;
  }
}

// Keys typed while the answer is awaited arrive in front of it and must be read with it,
// then given back. The kernel checks the right to give bytes back before it reads the byte,
// so a null byte address asks whether it would take them without giving any.
bool keysCanBeGivenBack(int terminalFd) {
  errno = 0;
  return ioctl(terminalFd, TIOCSTI, nullptr) != 0 && errno == EFAULT;
}

// Reads what has arrived, up to `room` bytes, without waiting.
size_t readArrived(int input, char* bytes, size_t room) {
  size_t length = 0;
  while (length < room) {
    ssize_t n = read(input, bytes + length, room - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += size_t(n);
  }
  return length;
}

// The wait for the answers, kept where a signal that ends the program mid-wait finds it: it
// waits on for them too, so that they are not left for the shell.
struct Wait {
  bool active = false;
  int input = -1;
  int64_t deadline = 0;
  // A paste during the wait is read with the answers and given back whole: as much as the
  // terminal's own input buffer holds.
  char bytes[4096];
  size_t length = 0;
  Answers answers;
};
Wait pending;

// Reads until the device-attributes answer has come, or the deadline; only calls that a
// signal handler may make.
void awaitAnswers() {
  while (!pending.answers.attributes && pending.length < sizeof(pending.bytes)) {
    int64_t left = pending.deadline - millisecondsNow();
    if (left <= 0) break;
    pollfd p{pending.input, POLLIN, 0};
    int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    size_t n = readArrived(pending.input, pending.bytes + pending.length,
                           sizeof(pending.bytes) - pending.length);
    if (n == 0) break;
    pending.length += n;
    bool first = !pending.answers.position;
    pending.answers = parseAnswers(pending.bytes, pending.length);
    if (first && pending.answers.position &&
        pending.deadline > millisecondsNow() + SECOND_ANSWER_WAIT_MS) {
      pending.deadline = millisecondsNow() + SECOND_ANSWER_WAIT_MS;
    }
  }
}

// Keys that arrived just behind the answers go back behind the ones before them; still
// without echo: the shell shows them when it reads them. Once only, also where a signal
// comes meanwhile.
void endWait() {
  pending.active = false;
  pending.length += readArrived(pending.input, pending.bytes + pending.length,
                                sizeof(pending.bytes) - pending.length);
  const Answers& a = pending.answers;
  giveBackInput(pending.input, pending.bytes, a.positionStart);
  giveBackInput(pending.input, pending.bytes + a.positionEnd, a.attributesStart - a.positionEnd);
  giveBackInput(pending.input, pending.bytes + a.attributesEnd, pending.length - a.attributesEnd);
}

}  // namespace

void awaitAnswersBeforeEnd() {
  if (!pending.active) return;
  awaitAnswers();
  endWait();
}

// Asks the terminal where its cursor is (1-based), and then for its device attributes, whose
// answer ends the wait. The answers come on the terminal's input, which is read with
// canonical mode and echo off for the moment of the questions. Keys typed ahead are the
// shell's: with any waiting, or where keys read with the answers could not be given back, no
// question is asked (the answers would come behind them).
bool askCursorPosition(int& row, int& column) {
  int input = terminal.input;
  termios found{};
  if (input < 0 || !keysCanBeGivenBack(input) || tcgetattr(input, &found) != 0) return false;
  termios quiet = found;
  quiet.c_lflag &= ~tcflag_t(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  bool answered = false;
  // Without canonical mode the count includes a line still being typed.
  int waiting = -1;
  if (setTerminalModes(input, found, quiet) && ioctl(input, FIONREAD, &waiting) == 0 &&
      waiting == 0) {
    static const char QUESTIONS[] = "\x1b[6n\x1b[c";
    flushStandardOutput();
    pending = Wait{};
    pending.input = input;
    pending.deadline = millisecondsNow() + ANSWER_WAIT_MS;
    pending.active = true;
    if (write(STANDARD_OUTPUT, QUESTIONS, sizeof(QUESTIONS) - 1) ==
        ssize_t(sizeof(QUESTIONS) - 1)) {
      awaitAnswers();
      answered = pending.answers.position;
      row = pending.answers.row;
      column = pending.answers.column;
    }
    endWait();
  }
  restoreTerminalModes();
  return answered;
}

}  // namespace platform
