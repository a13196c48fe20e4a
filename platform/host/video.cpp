// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The PC screen on the host: the terminal on standard output, driven with VT sequences.
// The print window is the terminal's scroll region, so that nothing written during the run
// (the services' rows, or a report that DOS-style console output scrolls) reaches the last row.
// A terminal that cannot be drawn on (TERM=dumb, no answer to the cursor question, in the
// background) is still the console: the same operations reach it as plain lines.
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
// Long enough for the answers to come over a slow remote link; a terminal that answers
// neither question costs it once (it gets plain lines, and no question again). The second
// answer comes right behind the first, which a terminal that does not know the second
// question must not make wait the whole time.
constexpr int ANSWER_WAIT_MS = 3000;
constexpr int SECOND_ANSWER_WAIT_MS = 500;
constexpr int ROWS_MAX = 255;  // the services count rows in 8 bits

// The terminal as found at start, and what is known of its state since. Rows are the
// tool's, 0-based: a terminal taller than 255 rows holds the tool's screen from `top` on.
struct Terminal {
  bool probed = false;
  bool drawn = false;  // driven with VT sequences; otherwise plain lines
  int input = -1;      // where the terminal's answers are read
  int columns = 0;
  int width = 80;          // W
  int rows = 25;           // H
  int terminalRows = 0;
  // The terminal's row that is the tool's first: above 0 on a terminal taller than 255
  // rows, and after a stop wherever the shell left the cursor.
  int top = 0;
  int startRow = 0;        // cursor position at start
  int startColumn = 0;
  // Where the terminal's cursor is: -1 when unknown. A column equal to `columns` is the
  // state after writing the last column, where the next character wraps. Plain lines
  // count from where they began.
  int row = -1;
  int column = -1;
  int printRow = 0;  // the services' print position, as they last set it or moved it
  int printColumn = 0;
  int attribute = -1;  // the attribute the current rendition shows; -1 unknown
  int regionTop = -1;  // the scroll region set by us; -1 when it is the whole screen
  int regionBottom = -1;
  bool claimed = false;  // the print window is ours: from the first drawing to the release
  bool cursorHidden = false;  // by us, on the terminal
  bool hiddenAtStop = false;  // to be hidden again when the screen is taken after a stop
};

Terminal terminal;

// Whether each standard handle is a terminal, as the question of its size answered: 1 or
// 0, -1 while not asked.
int handleIsTerminal[3] = {-1, -1, -1};

bool askSize(int fd, winsize& ws) {
  bool answered = ioctl(fd, TIOCGWINSZ, &ws) == 0;
  if (answered || errno == ENOTTY) handleIsTerminal[fd] = answered;
  return answered;
}

// The terminal's size from whichever standard handle is a terminal; 0 when none is.
// `fromOutput` tells whether standard output answered.
winsize terminalSize(bool& fromOutput) {
  winsize ws{};
  const int handles[] = {1, 2, 0};
  for (int fd : handles) {
    if (askSize(fd, ws) && ws.ws_col != 0) {
      fromOutput = fd == STANDARD_OUTPUT;
      return ws;
    }
  }
  fromOutput = false;
  return winsize{};
}

void writeAll(const char* bytes, size_t length) {
  flushStandardOutput();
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

// Sequences are gathered here and sent with one write per operation, with no stop between
// the operation's first sequence and its last.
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
  StopsHeld held_{terminal.drawn};
  char bytes_[256];
  size_t length_ = 0;
};

void moveCursor(Output& out, int row, int column) {
  if (terminal.row == row && terminal.column == column) return;
  if (column >= terminal.columns) column = terminal.columns - 1;
  out.add("\x1b[");
  out.addNumber(terminal.top + row + 1);
  out.add(';');
  out.addNumber(column + 1);
  out.add('H');
  terminal.row = row;
  terminal.column = column;
}

// Plain lines reach a position below or to the right with line ends and blanks.
void advanceTo(Output& out, int row, int column) {
  if (terminal.row < row) {
    for (; terminal.row < row; ++terminal.row) out.add("\r\n");
    terminal.column = 0;
  }
  if (column < terminal.column) {
    out.add('\r');
    terminal.column = 0;
  }
  for (; terminal.column < column; ++terminal.column) out.add(' ');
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

// Setting the region moves the cursor home, the terminal's first row: the cursor is saved
// and restored around it, so that it stays on the print row should the program stop before
// its next operation, and the shell's text for the stop comes there. The region never
// reaches the terminal's last row, wherever the tool's rows lie on it. A region from the
// window's first row starts at the terminal's first: where the tool's rows lie lower (a
// terminal taller than 255 rows, or after a stop) the earlier output above them scrolls
// with them, into the terminal's history in order, rather than stay while the rows that
// leave the window's top are lost.
void setScrollRegion(Output& out, int top, int bottom) {
  if (terminal.regionTop == top && terminal.regionBottom == bottom) return;
  int first = top == 0 ? 0 : terminal.top + top;
  int last = terminal.top + bottom;
  out.add("\x1b" "7\x1b[");
  out.addNumber((first < 0 ? 0 : first) + 1);
  out.add(';');
  out.addNumber((last > terminal.terminalRows - 2 ? terminal.terminalRows - 2 : last) + 1);
  out.add("r\x1b" "8");
  terminal.regionTop = top;
  terminal.regionBottom = bottom;
}

// After a stop the tool's rows may lie lower on the terminal than the tool's screen has
// room for: as the print position comes to a row of the window below the terminal's
// last-but-one, the window scrolls up on the terminal instead, and its rows move up with it.
void keepRowOnTerminal(Output& out, int row) {
  int over = terminal.top + row - (terminal.terminalRows - 2);
  if (over <= 0 || row > terminal.rows - 2) return;
  out.add("\x1b[1;");  // from the terminal's first row, as setScrollRegion
  out.addNumber(terminal.terminalRows - 1);
  out.add("r\x1b[");
  out.addNumber(terminal.terminalRows - 1);
  out.add(";1H");
  for (int i = 0; i < over; ++i) out.add("\x1b" "D");
  terminal.top -= over;
  out.add("\x1b[r");
  terminal.regionTop = terminal.regionBottom = -1;
  terminal.row = terminal.column = -1;
}

// From the first drawing on, the scroll region is the print window: rows 1 to H-1.
void claimScreen(Output& out) {
  terminal.claimed = true;
  if (terminal.regionTop < 0) setScrollRegion(out, 0, terminal.rows - 2);
}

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
  if (setTerminalModes(input, found, quiet) && ioctl(input, FIONREAD, &waiting) == 0 && waiting == 0) {
    static const char questions[] = "\x1b[6n\x1b[c";
    flushStandardOutput();
    if (write(STANDARD_OUTPUT, questions, sizeof(questions) - 1) == ssize_t(sizeof(questions) - 1)) {
      char bytes[1024];
      size_t length = 0;
      Answers a;
      int64_t deadline = millisecondsNow() + ANSWER_WAIT_MS;
      while (!a.attributes && length < sizeof(bytes)) {
        int64_t left = deadline - millisecondsNow();
        if (left <= 0) break;
        pollfd p{input, POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        size_t n = readArrived(input, bytes + length, sizeof(bytes) - length);
        if (n == 0) break;
        length += n;
        bool first = !a.position;
        a = parseAnswers(bytes, length);
        if (first && a.position && deadline > millisecondsNow() + SECOND_ANSWER_WAIT_MS) {
          deadline = millisecondsNow() + SECOND_ANSWER_WAIT_MS;
        }
      }
      answered = a.position;
      row = a.row;
      column = a.column;
      // Keys that arrived just behind the answers go back behind the ones before them.
      length += readArrived(input, bytes + length, sizeof(bytes) - length);
      // Still without echo: the shell shows them when it reads them.
      giveBackInput(input, bytes, a.positionStart);
      giveBackInput(input, bytes + a.positionEnd, a.attributesStart - a.positionEnd);
      giveBackInput(input, bytes + a.attributesEnd, length - a.attributesEnd);
    }
  }
  restoreTerminalModes();
  return answered;
}

// Where the answers of the terminal on standard output are read: standard output itself
// when it can be read, else the terminal opened once more.
int openAnswerChannel() {
  if ((fcntl(STANDARD_OUTPUT, F_GETFL) & O_ACCMODE) == O_RDWR) return STANDARD_OUTPUT;
  const char* name = ttyname(STANDARD_OUTPUT);
  return name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

bool inForeground() { return tcgetpgrp(STANDARD_OUTPUT) == getpgrp(); }

// The terminal can be drawn on when it knows VT sequences, the program is in the
// foreground, it has room for W columns and a print window of two rows or more (a scroll
// region needs two), and it says where its cursor is (1-based `row` and `column`).
bool canDraw(const winsize& ws, int& row, int& column) {
  const char* type = getenv("TERM");
  if (type == nullptr || type[0] == 0 || strcmp(type, "dumb") == 0) return false;
  if (!inForeground()) return false;
  if (ws.ws_col < 40 || ws.ws_row < 3) return false;
  return askCursorPosition(row, column);
}

void probeTerminal() {
  if (terminal.probed) return;
  terminal.probed = true;
  bool fromOutput = false;
  winsize ws = terminalSize(fromOutput);
  terminal.columns = ws.ws_col;
  terminal.width = ws.ws_col != 0 && ws.ws_col < 80 ? 40 : 80;  // a PC text mode has 40 or 80
  terminal.rows = ws.ws_row < 2 ? 25 : ws.ws_row > ROWS_MAX ? ROWS_MAX : ws.ws_row;
  terminal.row = terminal.column = 0;  // plain lines count from where they begin
  if (!isTerminal(STANDARD_OUTPUT)) return;
  StopsHeld held;
  terminal.input = openAnswerChannel();
  if (!fromOutput && ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &ws) != 0) return;
  int row = 0;
  int column = 0;
  if (!canDraw(ws, row, column)) return;
  terminal.drawn = true;
  terminal.terminalRows = ws.ws_row;
  terminal.columns = ws.ws_col;
  terminal.width = ws.ws_col < 80 ? 40 : 80;
  terminal.rows = ws.ws_row > ROWS_MAX ? ROWS_MAX : ws.ws_row;
  // The cursor's row is the start row; on a terminal taller than the tool's screen, as low
  // as the screen allows.
  int cursorRow = (row > ws.ws_row ? ws.ws_row : row) - 1;
  int lowest = ws.ws_row - terminal.rows;
  terminal.top = cursorRow < lowest ? cursorRow : lowest;
  terminal.startRow = cursorRow - terminal.top;
  terminal.startColumn = column > terminal.columns ? terminal.columns - 1 : column - 1;
  terminal.row = terminal.printRow = terminal.startRow;
  terminal.column = terminal.printColumn = terminal.startColumn;
}

}  // namespace

bool drawingOnTerminal() { return terminal.drawn; }

bool isTerminal(int fd) {
  if (fd >= 0 && fd <= 2 && handleIsTerminal[fd] >= 0) return handleIsTerminal[fd] == 1;
  return isatty(fd);
}

void forgetTerminalCursor() {
  if (terminal.drawn) terminal.row = terminal.column = -1;
}

// The services move their print position after the report's own line ends: one row down,
// to the window's bottom row at most.
void followConsoleOutput(uint8_t character) {
  if (character == '\n') {
    terminal.printRow = terminal.printRow + 1 < terminal.rows - 2 ? terminal.printRow + 1 : terminal.rows - 2;
    terminal.printColumn = 0;
  } else if (character == '\r') {
    terminal.printColumn = 0;
  } else {
    ++terminal.printColumn;
  }
  if (terminal.drawn) {
    terminal.row = terminal.column = -1;
  } else {
    terminal.row = terminal.printRow;
    terminal.column = terminal.printColumn;
  }
}

// The cursor stays where the output is to start. From the last row (outside the window)
// DOS-style output scrolls the whole screen, as on the PC.
void keepConsoleOutputInPrintWindow() {
  if (!terminal.drawn || terminal.regionTop >= 0) return;
  int row = terminal.row;
  int column = terminal.column;
  if (row < 0 || row >= terminal.rows - 1 || column < 0) return;
  Output out;
  claimScreen(out);
}

// Saving and restoring the cursor keeps it in place: setting the region would move it home.
void giveBackScreen() {
  if (terminal.regionTop < 0 && !terminal.cursorHidden) return;
  static const char giveBack[] = "\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[?25h";
  ssize_t ignored = write(STANDARD_OUTPUT, giveBack, sizeof(giveBack) - 1);
  (void)ignored;
}

void releaseScreenForStop() {
  if (!terminal.drawn) return;
  giveBackScreen();
  terminal.regionTop = terminal.regionBottom = -1;
  terminal.attribute = -1;
  // Else the end of a run gone on in the background would show the cursor, and reset the
  // scroll region, of whichever job has the terminal then.
  terminal.hiddenAtStop = terminal.cursorHidden;
  terminal.cursorHidden = false;
}

// The lines already shown stay where the shell has moved them; printing goes on from the
// cursor, which becomes the print position.
void takeScreenAfterStop() {
  if (!terminal.drawn) return;  // plain lines go on from where the shell left the cursor
  winsize ws{};
  int row = 0;
  int column = 0;
  if (ioctl(STANDARD_OUTPUT, TIOCGWINSZ, &ws) != 0 || ws.ws_col < terminal.width || ws.ws_row < terminal.rows ||
      !askCursorPosition(row, column)) {
    drawNoMore();
    return;
  }
  terminal.columns = ws.ws_col;
  terminal.terminalRows = ws.ws_row;
  terminal.top = (row > ws.ws_row ? ws.ws_row : row) - 1 - terminal.printRow;
  terminal.row = terminal.column = -1;
  Output out;
  keepRowOnTerminal(out, terminal.printRow);
  if (terminal.claimed) claimScreen(out);
  // Both may have moved the cursor home: output goes on from where the shell left it.
  moveCursor(out, terminal.printRow, column - 1);
  if (terminal.hiddenAtStop) out.add("\x1b[?25l");
  terminal.cursorHidden = terminal.hiddenAtStop;
}

void drawNoMore() {
  if (!terminal.drawn) return;
  terminal.drawn = false;
  terminal.row = terminal.printRow;
  terminal.column = terminal.printColumn;
}

VideoMode HostMachine::videoMode() {
  probeTerminal();
  VideoMode m;
  m.mode = 3;
  m.columns = uint8_t(terminal.width);
  return m;
}

// The terminal's rows are H: the 25, 43 and 50 rows of the PC's adapters do not apply.
uint8_t HostMachine::textRows() {
  probeTerminal();
  return uint8_t(terminal.rows);
}

Cursor HostMachine::cursor(uint8_t) {
  probeTerminal();
  Cursor c;
  if (terminal.drawn) {
    c.row = uint8_t(terminal.startRow);
    c.column = uint8_t(terminal.startColumn > 255 ? 255 : terminal.startColumn);
  }
  return c;
}

void HostMachine::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
  terminal.printRow = row;
  terminal.printColumn = column;
  if (!terminal.drawn) return;  // plain lines leave the cursor where they end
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
  keepRowOnTerminal(out, r);
  moveCursor(out, r, c);
}

// The terminal's own cursor style is kept: showing the cursor is all a shape can do here.
void HostMachine::setCursorShape(uint8_t, uint8_t) {
  if (!terminal.drawn) return;
  Output out;
  out.add("\x1b[?25h");
  terminal.cursorHidden = false;
}

void HostMachine::hideCursor() {
  if (!terminal.drawn) return;
  Output out;
  claimScreen(out);
  out.add("\x1b[?25l");
  terminal.cursorHidden = true;
}

// The terminal has one cursor: the record of its position is the cursor itself, and output
// that follows starts there.
void HostMachine::setCursorRecord(uint8_t, uint8_t row, uint8_t column) {
  terminal.printRow = row;
  terminal.printColumn = column;
  Output out;
  if (!terminal.drawn) {
    advanceTo(out, row, column);
    return;
  }
  keepRowOnTerminal(out, row);
  claimScreen(out);
  moveCursor(out, row, column);
}

// The scroll region moves whole rows, also beyond W on a terminal wider than 80 columns.
// Plain lines scroll by a line end.
void HostMachine::scrollUp(uint8_t top, uint8_t bottom, uint8_t, uint8_t fillAttribute) {
  Output out;
  if (!terminal.drawn) {
    out.add("\r\n");
    terminal.column = 0;
    return;
  }
  keepRowOnTerminal(out, bottom);
  claimScreen(out);
  setScrollRegion(out, top, bottom);
  setAttribute(out, fillAttribute);  // the blanks brought in take the current background
  terminal.row = -1;
  moveCursor(out, bottom, 0);
  out.add("\x1b" "D");  // index: at the region's bottom the region scrolls up one row
}

void HostMachine::setTextMode(uint8_t, uint8_t) {
  if (!terminal.drawn) return;
  Output out;
  claimScreen(out);
  setAttribute(out, 7);
  out.add("\x1b[H\x1b[2J");
  terminal.row = terminal.column = -1;
}

void HostMachine::writeCells(uint8_t, uint8_t row, uint8_t column, const uint8_t* characters,
                             uint16_t count, uint8_t attribute) {
  Output out;
  if (terminal.drawn) {
    keepRowOnTerminal(out, row);
    claimScreen(out);
    moveCursor(out, row, column);
    setAttribute(out, attribute);
  } else {
    advanceTo(out, row, column);
  }
  for (uint16_t i = 0; i < count; ++i) {
    // A control character would move the terminal's cursor instead of taking a cell.
    uint8_t ch = characters[i];
    out.add(ch < 0x20 || ch == 0x7F ? '?' : char(ch));
  }
  int end = column + count;
  terminal.column = !terminal.drawn || end <= terminal.columns ? end : -1;
  if (terminal.column < 0) terminal.row = -1;
}

void HostMachine::releaseScreen() {
  if (!terminal.drawn) return;
  Output out;
  setAttribute(out, 7);
  if (terminal.regionTop >= 0) {
    out.add("\x1b" "7\x1b[r\x1b" "8");  // the cursor stays where printing ended
    terminal.regionTop = terminal.regionBottom = -1;
  }
  terminal.claimed = false;
}

}  // namespace platform
