// Runs a program with an exact command tail: wine builds a program's command line from Unix
// arguments by quoting them again and decodes their bytes by the locale.
//
//     launch.exe TAIL_FILE PROGRAM
//
// The command line is PROGRAM in quotes followed by the bytes of TAIL_FILE as they are.
// launch.exe ends with the program's exit status, or 1 when it cannot be started.
#include "run_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    helper::say("usage: launch.exe TAIL_FILE PROGRAM\n");
    return 1;
  }
  return helper::runWithTail(argv[1], argv[2]);
}
