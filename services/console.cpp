#include "services/console.h"

#include "platform/machine.h"
#include "services/service_entry.h"

namespace {

ConsoleState state;

constexpr uint16_t STANDARD_OUTPUT = 1;

uint8_t usedColumns() {
  return state.outputIsConsole ? state.printColumn - 1 : state.redirectedColumn - 1;
}

void endLine() {
  platform::Machine& m = platform::machine();
  m.writeByte(STANDARD_OUTPUT, 13);
  m.writeByte(STANDARD_OUTPUT, 10);
  state.redirectedColumn = 1;
}

void fitItem(uint16_t length) {
  uint8_t c = usedColumns();
  bool fits = length < 256 && c <= state.lineWidth && length <= state.lineWidth - c;
  if (!fits && c > 0) endLine();
}

void writeChars(const uint8_t* chars, uint16_t length) {
  platform::Machine& m = platform::machine();
  for (uint16_t i = 0; i < length; ++i) {
    m.writeByte(STANDARD_OUTPUT, chars[i]);
    ++state.redirectedColumn;
  }
}

void printItem(const uint8_t* chars, uint16_t length) {
  fitItem(length);
  writeChars(chars, length);
}

}  // namespace

void initConsole() {
  platform::Machine& m = platform::machine();
  platform::VideoMode mode = m.videoMode();
  state.lineWidth = mode.columns == 40 ? 40 : 80;
  state.page = mode.page;
}

bool handleIsConsole(uint16_t handle) {
  uint16_t info = platform::machine().deviceInfo(handle);
  return (info & platform::device_info::isCharacterDevice) != 0 &&
         (info & (platform::device_info::consoleInput | platform::device_info::consoleOutput)) != 0;
}

void setOutputIsConsole(bool isConsole) {
  // The screen path comes later; until then the console too gets standard output.
  (void)isConsole;
  state.outputIsConsole = false;
}

SERVICE_CALLED_BY_TOOL void printText(TextView text) {
  const ServiceEntry entry(__builtin_return_address(0));
  printItem(text.chars, text.length);
}

SERVICE_CALLED_BY_TOOL void printLine(TextView text) {
  const ServiceEntry entry(__builtin_return_address(0));
  printItem(text.chars, text.length);
  endLine();
}

SERVICE_CALLED_BY_TOOL void printIntegerLine(int16_t value) {
  const ServiceEntry entry(__builtin_return_address(0));
  uint8_t item[7];
  uint8_t length = 0;
  int32_t wide = value;
  item[length++] = wide < 0 ? '-' : ' ';
  uint32_t magnitude = wide < 0 ? static_cast<uint32_t>(-wide) : static_cast<uint32_t>(wide);
  uint8_t digits[5];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) item[length++] = digits[--count];
  item[length++] = ' ';
  printItem(item, length);
  endLine();
}

void advancePrintRow() {
  state.printColumn = 1;
  state.printRow = state.printRow + 1 < state.windowBottom ? state.printRow + 1 : state.windowBottom;
}

void closeConsole() {}

const ConsoleState& consoleState() { return state; }
void resetConsole() { state = ConsoleState{}; }
