# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""tierfix.exe on a console whose buffer is taller than its window, as Windows' consoles
are: the rows above the window are the history of what cmd wrote before.

    python3 -m tests.console.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

tall_console.exe (tests/targets/windows/tall_console.cpp) makes a buffer of BUFFER_ROWS rows in a
tmux pane's console, writes "(b)" into each history row b and the marker "<r>" into each
row r of the window, runs the program from the window's last row and reads the whole buffer
back. Each case then checks what the screen tests check (the window's rows and the cursor,
against the screens of tests/screen/screens.py) and the history: every row that printing
scrolled out of the window's top is in the history right above the window, after the rows
that were there, and only a buffer with no room left below the window loses its oldest rows.

The cases from a cursor outside the window (BELOW_CASES: below it, as after the Enter on its
last row, or above it) compare the whole buffer instead: the window moves to the cursor, so
every row above the cursor's stays as it was (the window's last row stands for the command
line typed there), and the output follows from the cursor's row. One of them runs the program
from `cmd /k`, which then takes the lines typed after it; one shows a value under code page
65001.
"""

import dataclasses
import pathlib
import re
import sys
import tempfile

from tests.harness.tmux import Tmux, serving
from tests.harness.waiting import wait_until
from tests.screen.screens import (LEVEL_WAS, SAVE, SAVE_NAME, WRITE_REFUSED, marker, patch_from_last_row, patch_lines,
                                  patched, screen_problems, write_refused_through_dos_from_last_row)
from tests.targets.windows.wine import Wine, run_in_pane, run_with_helper, windows_path

BUFFER_ROWS = 300
ROWS = 25  # the pane's, and so the window's
CMD = "C:\\windows\\system32\\cmd.exe"
# Seconds for cmd to show its prompt after the program, before the lines are typed all the same.


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    window_top: int  # 0-based buffer row
    args: list
    screen: dict  # the window's expected rows, as the screen tests have them
    final_cursor: tuple  # 1-based, in the window
    status: int = 0
    save_after: bytes = patched(SAVE, 69)
    read_only: bool = False
    # For the cases compared whole: the cursor's row in the window (1-based; past its last row
    # below it, 0 or less above it; the cursor starts at column 1), the buffer's rows from the
    # cursor's row on, the
    # window's row that shows the cursor at the end, and the lines typed for `cmd /k`, which
    # runs the program when there are any.
    cursor_row: int = ROWS
    output: list = None
    cursor_window_row: int = ROWS - 1
    typed: tuple = ()
    # Under another code page than 437 the program runs through launch.exe, which sets it.
    code_page: int = 0
    env: dict = None


_PATCH = ["ROVAKE00.GAM", "69"]
CASES = [
    # A patch from the last row scrolls the print window eight times.
    Case("patch_keeps_the_history", 100, _PATCH, *patch_from_last_row(ROWS, 5, 69)),
    Case("patch_on_a_full_buffer_loses_the_oldest_rows", BUFFER_ROWS - ROWS, _PATCH,
         *patch_from_last_row(ROWS, 5, 69)),
    # The report's own line end on the window's last row makes the console move the window:
    # the cursor is put back on the message's row where the window is now.
    Case("report_after_the_console_moved_the_window", 100, _PATCH, *write_refused_through_dos_from_last_row(ROWS, 5),
         status=255, save_after=SAVE, read_only=True),
]


_BELOW_PATCH = ["ROVAKE00.GAM", "5"]  # another level than the save's, so that the patch can be seen
_PATCHED_ROWS = [text or "" for text in patch_lines(5)] + [""]
# From below the window, printing goes as from the window's last row once the window has
# moved to the cursor; the report comes through the system as in the case above.
BELOW_CASES = [
    Case("patch_from_below_the_window", 100, _BELOW_PATCH, {}, (len(_PATCHED_ROWS) - 1, 1),
         save_after=patched(SAVE, 5), cursor_row=ROWS + 1, output=_PATCHED_ROWS),
    Case("patch_with_the_window_scrolled_up", 50, _BELOW_PATCH, {}, (len(_PATCHED_ROWS) - 1, 1),
         save_after=patched(SAVE, 5), cursor_row=ROWS + 51, output=_PATCHED_ROWS),
    # Above the window: the window's first row shows the cursor, and printing starts there.
    Case("patch_with_the_window_scrolled_down", 150, _BELOW_PATCH, {}, (len(_PATCHED_ROWS) - 1, 1),
         save_after=patched(SAVE, 5), cursor_row=-24, output=_PATCHED_ROWS[:-1], cursor_window_row=len(_PATCHED_ROWS)),
    Case("report_from_below_the_window", 100, _BELOW_PATCH, {}, (3, 1), status=255, save_after=SAVE,
         read_only=True, cursor_row=ROWS + 1, output=[LEVEL_WAS, "", "", WRITE_REFUSED, ""]),
    # Standard output's bytes under code page 65001: each character whole, not a replacement
    # character for each of its bytes. The line end after the value moves the window down.
    Case("no87_value_under_65001", 100, _BELOW_PATCH, {}, (len(_PATCHED_ROWS), 1), save_after=patched(SAVE, 5),
         cursor_row=ROWS + 1, output=["Σ€"] + _PATCHED_ROWS, code_page=65001, env={"NO87": "Σ€"}),
    # cmd's next prompt starts a row of its own after the program's lines; its last line end
    # moves the window down to the cursor.
    Case("cmd_from_below_the_window", 100, _BELOW_PATCH, {}, (len(_PATCHED_ROWS) + 4, 1),
         save_after=patched(SAVE, 5), cursor_row=ROWS + 1, cursor_window_row=ROWS,
         output=_PATCHED_ROWS + ["D:\\>echo next", "next", "", "D:\\>exit", ""], typed=("echo next", "exit")),
]


def first_rows(case: Case, row: int) -> str:
    """What tall_console.exe writes into buffer row `row`."""
    top = case.window_top
    if top <= row < top + ROWS:
        return marker(row - top + 1)
    return f"({row})" if row < top + case.cursor_row - 1 else ""


def whole_buffer_problems(case: Case, top: int, rows: list, cursor: tuple) -> list:
    start = case.window_top + case.cursor_row - 1
    expected = [first_rows(case, b) for b in range(BUFFER_ROWS)]
    expected[start:start + len(case.output)] = case.output
    problems = [f"buffer row {b}: {rows[b]!r}, expected {getattr(text, 'pattern', text)!r}"
                for b, text in enumerate(expected) if screen_problems({b: text}, {b: rows[b]})]
    end = (start + case.final_cursor[0], case.final_cursor[1] - 1)
    if cursor != end:
        problems.append(f"cursor at buffer row {cursor[0]} column {cursor[1] + 1}, expected row {end[0]} "
                        f"column {end[1] + 1}")
    if top != end[0] - (case.cursor_window_row - 1):
        problems.append(f"window at buffer row {top}, expected {end[0] - (case.cursor_window_row - 1)}")
    if problems:
        problems.append(f"buffer rows {start - 3} on:\n" + "\n".join(rows[start - 3:start + len(case.output) + 2]))
    return problems


def scrolled_rows(screen: dict) -> int:
    """How many rows printing scrolled out of the window: the marker that row 1 shows."""
    return int(re.fullmatch(r"<(\d+)>", screen[1]).group(1)) - 1


def history_problems(case: Case, top: int, rows: list) -> list:
    k = scrolled_rows(case.screen)
    history = [f"({b})" for b in range(case.window_top)] + [marker(r) for r in range(1, k + 1)]
    room = BUFFER_ROWS - (case.window_top + ROWS)
    expected_top = case.window_top + min(k, room)
    if top != expected_top:
        return [f"window at buffer row {top}, expected {expected_top}"]
    expected = history[len(history) - top:]
    return [f"history row {b}: {rows[b]!r}, expected {text!r}" for b, text in enumerate(expected) if rows[b] != text]


def run(tmux: Tmux, wine: Wine, program: pathlib.Path, helpers: pathlib.Path, case: Case, base) -> list:
    temp = pathlib.Path(tempfile.mkdtemp(prefix="case-", dir=base))
    folder = temp / "work"
    folder.mkdir()
    save = folder / SAVE_NAME
    save.write_bytes(SAVE)
    if case.read_only:
        save.chmod(0o444)
    tail = b"".join(b" " + a.encode() for a in case.args)
    started, redirect, interact = windows_path(program), "</dev/null", None
    if case.typed:
        # cmd runs the program, then reads the lines typed on the console.
        tail = b" /k prompt D:\\$G& " + windows_path(program).encode() + tail
        started, redirect = CMD, ""

        def interact(keys, pane_rows):
            # Typed once cmd shows its prompt again, so that they are cmd's to read.
            wait_until(lambda: "D:\\>" in [row.rstrip() for row in pane_rows()])
            for line in case.typed:
                keys(line, "Enter")
    if case.code_page:
        (temp / "args").write_bytes(tail)
        tail = f" --code-page {case.code_page} {windows_path(temp / 'args')} {windows_path(program)}".encode()
        started = windows_path(helpers / "launch.exe")
    (temp / "tail").write_bytes(tail)
    dump = temp / "dump.txt"
    column = 5 if case.output is None else 1
    command = ["wine", helpers / "tall_console.exe", BUFFER_ROWS, case.window_top, case.cursor_row, column,
               windows_path(temp / "tail"), started, windows_path(dump)]
    # Standard output on the console; input from elsewhere, so an error waits for no key.
    ran = run_in_pane(tmux, wine, case.name, folder, command, case.env, redirect=redirect, interact=interact)
    save.chmod(0o644)
    if ran is None:
        return ["did not end"]
    status, _, _ = ran
    if not dump.exists():
        return [f"no buffer read back (status {status})"]
    first, *rows = dump.read_text().split("\n")
    top, cursor_row, cursor_column = map(int, first.split())
    problems = [] if status == case.status else [f"exit status {status}, expected {case.status}"]
    if save.read_bytes() != case.save_after:
        problems.append("the save file holds other bytes than expected")
    if case.output is not None:
        return problems + whole_buffer_problems(case, top, rows, (cursor_row, cursor_column))
    problems += history_problems(case, top, rows)
    problems += screen_problems(case.screen, {r: rows[top + r - 1] for r in range(1, ROWS + 1)})
    cursor = (cursor_row - top + 1, cursor_column + 1)
    if cursor != case.final_cursor:
        problems.append(f"cursor at {cursor} of the window, expected {case.final_cursor}")
    if problems:
        problems.append("window:\n" + "\n".join(rows[top:top + ROWS]))
    return problems


def run_all(tally, wine, program, helpers):
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-tall-") as base, serving() as tmux:
        for case in CASES + BELOW_CASES:
            tally.add(case.name, run(tmux, wine, program, helpers, case, base))


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.console.windows", None, run_all))
