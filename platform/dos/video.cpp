// The PC text screen: the video BIOS and screen memory.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

namespace platform {

using dos::callVideoBios;
using dos::Registers;

VideoMode DosMachine::videoMode() {
  Registers r;
  r.ax = 0x0F00;
  r = callVideoBios(r);
  VideoMode m;
  m.mode = static_cast<uint8_t>(r.ax & 0x7F);
  m.columns = static_cast<uint8_t>(r.ax >> 8);
  m.page = static_cast<uint8_t>(r.bx >> 8);
  m.isText = m.mode <= 3 || m.mode == 7;
  return m;
}

uint8_t DosMachine::textRows() { return 25; }
Adapter DosMachine::adapter() { return Adapter::vga; }
Cursor DosMachine::cursor(uint8_t) { return {}; }
void DosMachine::setCursorPosition(uint8_t, uint8_t, uint8_t) {}
void DosMachine::setCursorShape(uint8_t, uint8_t) {}
void DosMachine::hideCursor() {}
void DosMachine::releaseScreen() {}
void DosMachine::setCursorRecord(uint8_t, uint8_t, uint8_t) {}
void DosMachine::scrollUp(uint8_t, uint8_t, uint8_t, uint8_t) {}
void DosMachine::setTextMode(uint8_t, uint8_t) {}
void DosMachine::loadTextPalette() {}
void DosMachine::writeCells(uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t) {}

}  // namespace platform
