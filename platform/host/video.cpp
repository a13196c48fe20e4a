// The PC screen on the host: the terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/host_machine.h"

namespace platform {

namespace {
// The terminal's size from whichever standard handle is a terminal; 0 when none is.
winsize terminalSize() {
  winsize ws{};
  const int handles[] = {1, 2, 0};
  for (int fd : handles) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0) return ws;
  }
  return winsize{};
}
}  // namespace

VideoMode HostMachine::videoMode() {
  winsize ws = terminalSize();
  // A PC text mode has 40 or 80 columns: a terminal narrower than 80 counts as 40.
  VideoMode m;
  m.mode = 3;
  m.columns = (ws.ws_col != 0 && ws.ws_col < 80) ? 40 : 80;
  return m;
}

uint8_t HostMachine::textRows() {
  winsize ws = terminalSize();
  return ws.ws_row > 255 ? 255 : static_cast<uint8_t>(ws.ws_row);
}

Cursor HostMachine::cursor(uint8_t) { return {}; }
void HostMachine::setCursorPosition(uint8_t, uint8_t, uint8_t) {}
void HostMachine::setCursorShape(uint8_t, uint8_t) {}
void HostMachine::hideCursor() {}
void HostMachine::releaseScreen() {}
void HostMachine::setCursorRecord(uint8_t, uint8_t, uint8_t) {}
void HostMachine::scrollUp(uint8_t, uint8_t, uint8_t, uint8_t) {}
void HostMachine::setTextMode(uint8_t, uint8_t) {}
void HostMachine::writeCells(uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t) {}

}  // namespace platform
