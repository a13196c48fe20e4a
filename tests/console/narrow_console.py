# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""tierfix.exe on a console window narrower than the PC's 40 columns (wine's console in a tmux
pane of 39 columns), with standard input and output both the console: plain lines, as to a
file, and after an error report no wait for a key, as docs/ports.md says; the run ends by
itself with status 255, and a patch is made as anywhere.

    python3 -m tests.console.narrow_console TIERFIX_EXE HELPER_FOLDER WINE_PREFIX
"""

import pathlib
import sys
import tempfile

from tests.harness.tmux import serving
from tests.harness.waiting import wait_until
from tests.screen.screens import KEY_PROMPT, SAVE, SAVE_NAME, patched
from tests.targets.windows.wine import run_in_pane, run_with_helper, windows_path

COLUMNS = 39

# (name, arguments, a text the pane must show, the exit status, the save afterwards)
CASES = [
    ("report_without_key_wait", ["ROVAKE00.GAM", "40000"], "Overflow", 255, SAVE),
    ("patch", ["ROVAKE00.GAM", "5"], "Ready.", 0, patched(SAVE, 5)),
]


def run(tmux, wine, program, launcher, base, name, args, shown, status, after) -> list:
    temp = pathlib.Path(tempfile.mkdtemp(prefix="case-", dir=base))
    folder = temp / "work"
    folder.mkdir()
    (folder / SAVE_NAME).write_bytes(SAVE)
    tail = temp / "tail"
    tail.write_bytes(b"".join(b" " + a.encode() for a in args))
    seen = []

    def interact(keys, pane_rows):
        wait_until(lambda: any(shown in row for row in pane_rows()))
        seen.extend(row.rstrip() for row in pane_rows())

    ran = run_in_pane(tmux, wine, name, folder, ["wine", launcher, windows_path(tail), windows_path(program)],
                      redirect="", interact=interact, columns=COLUMNS)
    if ran is None:
        return ["did not end (a wait for a key?); pane:", *seen]
    problems = [] if ran[0] == status else [f"exit status {ran[0]}, expected {status}"]
    if not any(shown in row for row in seen):
        problems.append(f"{shown!r} not shown")
    if any(KEY_PROMPT in row for row in seen):
        problems.append("a key prompt shown")
    if (folder / SAVE_NAME).read_bytes() != after:
        problems.append("the save file holds other bytes than expected")
    if problems:
        problems += ["pane:", *seen]
    return problems


def run_all(tally, wine, program, launcher):
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-narrow-") as base, serving() as tmux:
        for name, args, shown, status, after in CASES:
            tally.add(name, run(tmux, wine, program, launcher, base, name, args, shown, status, after))


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.console.narrow_console", "launch.exe", run_all))
