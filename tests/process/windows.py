# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The Windows machine's traps on a real process under wine: process_test.exe (built from
tests/targets/windows/machine/process_test.cpp with the machine's sources) makes each fault and
ends with 0 when the machine took it as it should; and the decision to wait for a key
before a console of the program's own closes, for what wine cannot start.

    python3 -m tests.process.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Not here: Ctrl-C and Ctrl-Break made by the system, since wine's GenerateConsoleCtrlEvent
fails even on a terminal; tests/key_prompt/windows.py types Ctrl-C on the terminal during a patch and at
the key prompt. The console events (Ctrl-Break, the console closed, a log-off, a shut-down)
are handed to the machine's handler as the system would call it, on wine's console in a tmux
pane, where the cursor that the handler must show again exists.
"""

import pathlib
import subprocess
import sys
import tempfile

from tests.harness.tmux import serving
from tests.harness.waiting import LIMIT
from tests.targets.windows.wine import run_in_pane, run_with_helper, until_started

# (name, arguments); the exit statuses are explained in process_test.cpp.
CASES = [
    ("integer_divide_is_the_divide_trap", ["divide"]),
    # Raised by RaiseException, since wine cannot make every kind of fault: it turns a
    # quotient that does not fit into a divide by zero, as Linux reports it, where Windows
    # raises an integer overflow; and floating-point faults are masked.
    ("int_divide_by_zero", ["raise", "0"]),
    ("int_overflow_is_the_divide_trap", ["raise", "1"]),
    ("float_divide_by_zero", ["raise", "2"]),
    ("float_overflow", ["raise", "3"]),
    ("float_invalid", ["raise", "4"]),
    ("float_stack_check", ["raise", "5"]),
    ("traps_given_back", ["given_back"]),
    ("waits_before_closing", ["waits_before_closing"]),
    # A standard handle left behind closed, which wine hands no child (it passes none): made
    # inside the process.
    ("stale_standard_handles", ["stale_standard_handles"]),
]
ON_CONSOLE = [("console_events_show_the_cursor", ["console_events"]),
              # The console's code page made UTF-8 for the conversions: on a console.
              ("conversions_before_vista", ["conversions_before_vista"]),
              # Each conversion refused as Windows refuses the flags it does not document for
              # the code page (wine takes them): the screen under UTF-8 shows its characters.
              ("conversions_as_documented", ["conversions_as_documented"]),
              ("lead_bytes_under_932", ["lead_bytes_under_932"])]


def run_all(tally, wine, _tierfix, program):
    for name, arguments in CASES:
        run = until_started(lambda: wine.run([program, *arguments], stdin=subprocess.DEVNULL,
                                             capture_output=True, timeout=LIMIT),
                            lambda run: (run.returncode, run.stdout, run.stderr))
        tally.add(name, [] if run.returncode == 0 else [f"status {run.returncode}"])
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-process-") as base, serving() as tmux:
        for name, arguments in ON_CONSOLE:
            folder = pathlib.Path(base) / name
            folder.mkdir()
            ran = run_in_pane(tmux, wine, name, folder, ["wine", program, *arguments], redirect="</dev/null")
            tally.add(name, ["did not end"] if ran is None else [] if ran[0] == 0 else [f"status {ran[0]}"])


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.process.windows", "process_test.exe", run_all))
