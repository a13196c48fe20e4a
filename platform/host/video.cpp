// The PC screen on the host: the terminal on standard output, driven with VT sequences.
// The print window is the terminal's scroll region, so that nothing written during the run
// (the services' rows, or a report that DOS-style console output scrolls) reaches the last row.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/host_machine.h"

namespace platform {

namespace {

constexpr int STANDARD_OUTPUT = 1;
constexpr int ANSWER_WAIT_MS = 200;

// The terminal as found once at start, and what is known of its state since.
struct Terminal {
  bool probed = false;
  bool isScreen = false;  // standard output is a terminal that can show the screen
  int columns = 0;
  int rows = 0;
  int startRow = 0;  // 0-based cursor position at start
  int startColumn = 0;
  // Where the terminal's cursor is: -1 when unknown. A column equal to `columns` is the
  // state after writing the last column, where the next character wraps.
  int row = -1;
  int column = -1;
  int attribute = -1;  // the attribute the current rendition shows; -1 unknown
  int regionTop = -1;  // the scroll region set by us, 0-based; -1 when it is the whole screen
  int regionBottom = -1;
};

Terminal terminal;

// The terminal's size from whichever standard handle is a terminal; 0 when none is.
winsize terminalSize() {
  winsize ws{};
  const int handles[] = {1, 2, 0};
  for (int fd : handles) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0) return ws;
  }
  return winsize{};
}

void writeAll(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STANDARD_OUTPUT, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal has gone: nothing more can be shown
    }
    bytes += n;
    length -= size_t(n);
  }
}

// Sequences are gathered here and sent with one write per operation.
class Output {
 public:
  ~Output() { writeAll(bytes_, length_); }
  void add(const char* s) {
    while (*s != 0) add(*s++);
  }
  void add(char c) {
    if (length_ == sizeof(bytes_)) flush();
    bytes_[length_++] = c;
  }
  void addNumber(int n) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = char('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) add(digits[--count]);
  }
  void flush() {
    writeAll(bytes_, length_);
    length_ = 0;
  }

 private:
  char bytes_[256];
  size_t length_ = 0;
};

void moveCursor(Output& out, int row, int column) {
  if (terminal.row == row && terminal.column == column) return;
  if (column >= terminal.columns) column = terminal.columns - 1;
  out.add("\x1b[");
  out.addNumber(row + 1);
  out.add(';');
  out.addNumber(column + 1);
  out.add('H');
  terminal.row = row;
  terminal.column = column;
}

// A PC attribute as a rendition: colours 0-7 in the PC's order (blue, green, red bits),
// bit 3 bright, bits 4-6 the background. 7 is the terminal's normal rendition.
void setAttribute(Output& out, uint8_t attribute) {
  if (terminal.attribute == attribute) return;
  terminal.attribute = attribute;
  if (attribute == 7) {
    out.add("\x1b[0m");
    return;
  }
  auto ansi = [](int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; };
  out.add("\x1b[0;");
  if ((attribute & 0x08) != 0) out.add("1;");
  out.add('3');
  out.addNumber(ansi(attribute & 7));
  out.add(";4");
  out.addNumber(ansi(attribute >> 4 & 7));
  out.add('m');
}

void setScrollRegion(Output& out, int top, int bottom) {
  if (terminal.regionTop == top && terminal.regionBottom == bottom) return;
  out.add("\x1b[");
  out.addNumber(top + 1);
  out.add(';');
  out.addNumber(bottom + 1);
  out.add('r');
  terminal.regionTop = top;
  terminal.regionBottom = bottom;
  terminal.row = terminal.column = 0;  // setting the region homes the cursor
}

// From the first drawing on, the scroll region is the print window: rows 1 to H-1.
void claimScreen(Output& out) {
  if (terminal.regionTop < 0) setScrollRegion(out, 0, terminal.rows - 2);
}

int64_t millisecondsNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Parses "ESC [ row ; column R" anywhere in the bytes read so far; [start, end) is where
// the answer lies among them.
bool parsePositionAnswer(const char* bytes, size_t length, int& row, int& column, size_t& start,
                         size_t& end) {
  for (size_t i = 0; i + 1 < length; ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    size_t at = i + 2;
    int values[2] = {0, 0};
    int index = 0;
    bool digits = false;
    for (; at < length; ++at) {
      char c = bytes[at];
      if (c >= '0' && c <= '9') {
        values[index] = values[index] * 10 + (c - '0');
        digits = true;
        if (values[index] > 9999) break;
      } else if (c == ';' && index == 0 && digits) {
        index = 1;
        digits = false;
      } else if (c == 'R' && index == 1 && digits) {
        row = values[0];
        column = values[1];
        start = i;
        end = at + 1;
        return row >= 1 && column >= 1;
      } else {
        break;
      }
    }
  }
  return false;
}

// Puts bytes back into the terminal's input, as if typed again. Where the kernel refuses
// (TIOCSTI is disabled on some systems), they are lost: only keys typed in the few
// milliseconds of the question can meet this.
void giveBackInput(int terminalFd, const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (ioctl(terminalFd, TIOCSTI, bytes + i) != 0) return;
  }
}

// Asks the terminal where its cursor is. The answer comes on the terminal's input, which is
// read with canonical mode and echo off for the moment of the question, then put back.
// Keys typed ahead are the shell's: with any waiting, no question is asked (the answer
// would come behind them), and keys that arrive before the answer are given back.
bool askCursorPosition(int& row, int& column) {
  int input = STANDARD_OUTPUT;
  int opened = -1;
  if ((fcntl(STANDARD_OUTPUT, F_GETFL) & O_ACCMODE) != O_RDWR) {
    const char* name = ttyname(STANDARD_OUTPUT);
    if (name == nullptr) return false;
    opened = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return false;
    input = opened;
  }
  bool answered = false;
  termios saved{};
  if (tcgetattr(input, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    // Without canonical mode the count includes a line still being typed.
    int waiting = -1;
    if (tcsetattr(input, TCSANOW, &quiet) == 0 && ioctl(input, FIONREAD, &waiting) == 0 && waiting == 0) {
      static const char query[] = "\x1b[6n";
      if (write(STANDARD_OUTPUT, query, sizeof(query) - 1) == ssize_t(sizeof(query) - 1)) {
        char answer[64];
        size_t length = 0;
        size_t answerStart = 0;
        size_t answerEnd = 0;
        int64_t deadline = millisecondsNow() + ANSWER_WAIT_MS;
        while (!answered && length < sizeof(answer)) {
          int64_t left = deadline - millisecondsNow();
          if (left <= 0) break;
          pollfd p{input, POLLIN, 0};
          int ready = poll(&p, 1, int(left));
          if (ready < 0 && errno == EINTR) continue;
          if (ready <= 0) break;
          ssize_t n = read(input, answer + length, sizeof(answer) - length);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          length += size_t(n);
          answered = parsePositionAnswer(answer, length, row, column, answerStart, answerEnd);
        }
        if (!answered) answerStart = answerEnd = length;
        // Still without echo: the shell shows them when it reads them.
        giveBackInput(input, answer, answerStart);
        giveBackInput(input, answer + answerEnd, length - answerEnd);
      }
    }
    tcsetattr(input, TCSANOW, &saved);
  }
  if (opened >= 0) close(opened);
  return answered;
}

// Standard output can show the screen when it is a terminal in the foreground that knows
// VT sequences, has room for a 40-column screen and a print window of two rows or more (a
// scroll region needs two), and says where its cursor is. Anything else gets the
// standard-output path.
void probeTerminal() {
  if (terminal.probed) return;
  terminal.probed = true;
  if (!isatty(STANDARD_OUTPUT)) return;
  const char* type = getenv("TERM");
  if (type == nullptr || type[0] == 0 || strcmp(type, "dumb") == 0) return;
  if (tcgetpgrp(STANDARD_OUTPUT) != getpgrp()) return;  // in the background
  winsize ws{};
  if (ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &ws) != 0) return;
  if (ws.ws_col < 40 || ws.ws_row < 3) return;
  int row = 0;
  int column = 0;
  if (!askCursorPosition(row, column)) return;
  terminal.isScreen = true;
  terminal.columns = ws.ws_col;
  terminal.rows = ws.ws_row > 255 ? 255 : ws.ws_row;
  terminal.startRow = row > terminal.rows ? terminal.rows - 1 : row - 1;
  terminal.startColumn = column > terminal.columns ? terminal.columns - 1 : column - 1;
  terminal.row = terminal.startRow;
  terminal.column = terminal.startColumn;
}

}  // namespace

bool standardOutputIsScreen() {
  probeTerminal();
  return terminal.isScreen;
}

void forgetTerminalCursor() { terminal.row = terminal.column = -1; }

// Setting the region moves the cursor home: it is put back where the output is to start.
// From the last row (outside the window) DOS-style output scrolls the whole screen, as on the PC.
void keepConsoleOutputInPrintWindow() {
  if (!terminal.isScreen || terminal.regionTop >= 0) return;
  int row = terminal.row;
  int column = terminal.column;
  if (row < 0 || row >= terminal.rows - 1 || column < 0) return;
  Output out;
  claimScreen(out);
  moveCursor(out, row, column);
}

// The cursor is hidden only while the scroll region is ours. Saving and restoring the
// cursor keeps it in place: setting the region would move it home.
void giveBackScreen() {
  if (terminal.regionTop < 0) return;
  static const char giveBack[] = "\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[?25h";
  ssize_t ignored = write(STANDARD_OUTPUT, giveBack, sizeof(giveBack) - 1);
  (void)ignored;
}

VideoMode HostMachine::videoMode() {
  probeTerminal();
  int columns = terminal.isScreen ? terminal.columns : terminalSize().ws_col;
  // A PC text mode has 40 or 80 columns: a terminal narrower than 80 counts as 40.
  VideoMode m;
  m.mode = 3;
  m.columns = (columns != 0 && columns < 80) ? 40 : 80;
  return m;
}

// The terminal's rows are H: the 25, 43 and 50 rows of the PC's adapters do not apply.
uint8_t HostMachine::textRows() {
  probeTerminal();
  if (terminal.isScreen) return uint8_t(terminal.rows);
  winsize ws = terminalSize();
  return ws.ws_row > 255 ? 255 : static_cast<uint8_t>(ws.ws_row);
}

Cursor HostMachine::cursor(uint8_t) {
  probeTerminal();
  Cursor c;
  if (terminal.isScreen) {
    c.row = uint8_t(terminal.startRow);
    c.column = uint8_t(terminal.startColumn > 255 ? 255 : terminal.startColumn);
  }
  return c;
}

void HostMachine::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  if (!terminal.isScreen) return;
  Output out;
  // Past the last column, as after a full row: where the PC would show it, at the start of
  // the next row.
  int r = row;
  int c = column;
  if (c >= terminal.columns && r + 1 < terminal.rows) {
    ++r;
    c = 0;
  }
  terminal.row = -1;
  moveCursor(out, r, c);
}

// The terminal's own cursor style is kept: showing the cursor is all a shape can do here.
void HostMachine::setCursorShape(uint8_t, uint8_t) {
  if (!terminal.isScreen) return;
  Output out;
  out.add("\x1b[?25h");
}

void HostMachine::hideCursor() {
  if (!terminal.isScreen) return;
  Output out;
  claimScreen(out);
  out.add("\x1b[?25l");
}

// The terminal has one cursor: the record of its position is the cursor itself, and output
// that follows starts there.
void HostMachine::setCursorRecord(uint8_t, uint8_t row, uint8_t column) {
  if (!terminal.isScreen) return;
  Output out;
  claimScreen(out);
  moveCursor(out, row, column);
}

// The scroll region moves whole rows, also beyond W on a terminal wider than 80 columns.
void HostMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t, uint8_t fillAttribute) {
  if (!terminal.isScreen) return;
  Output out;
  claimScreen(out);
  setScrollRegion(out, top, bottom);
  setAttribute(out, fillAttribute);  // the blanks brought in take the current background
  terminal.row = -1;
  moveCursor(out, bottom, 0);
  out.add("\x1b" "D");  // index: at the region's bottom the region scrolls up one row
}

void HostMachine::setTextMode(uint8_t, uint8_t) {
  if (!terminal.isScreen) return;
  Output out;
  claimScreen(out);
  setAttribute(out, 7);
  out.add("\x1b[H\x1b[2J");
  terminal.row = terminal.column = 0;
}

void HostMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                             uint16_t count, uint8_t attribute) {
  if (!terminal.isScreen) return;
  Output out;
  claimScreen(out);
  moveCursor(out, row, column);
  setAttribute(out, attribute);
  for (uint16_t i = 0; i < count; ++i) {
    // A control character would move the terminal's cursor instead of taking a cell.
    uint8_t ch = characters[i];
    out.add(ch < 0x20 || ch == 0x7F ? '?' : char(ch));
  }
  int end = column + count;
  terminal.column = end <= terminal.columns ? end : -1;
  if (terminal.column < 0) terminal.row = -1;
}

void HostMachine::releaseScreen() {
  if (!terminal.isScreen) return;
  Output out;
  setAttribute(out, 7);
  if (terminal.regionTop >= 0) {
    out.add("\x1b[r");
    terminal.regionTop = terminal.regionBottom = -1;
    terminal.row = terminal.column = 0;
  }
}

}  // namespace platform
