#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""tierfix.exe on a console whose buffer is taller than its window, as Windows' consoles
are: the rows above the window are the history of what cmd wrote before.

    tall_console_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

tall_console.exe (tests/windows/tall_console.cpp) makes a buffer of BUFFER_ROWS rows in a
tmux pane's console, writes "(b)" into each history row b and the marker "<r>" into each
row r of the window, runs the program from the window's last row and reads the whole buffer
back. Each case then checks what the screen tests check (the window's rows and the cursor,
against the screens of tests/e2e/screens.py) and the history: every row that printing
scrolled out of the window's top is in the history right above the window, after the rows
that were there, and only a buffer with no room left below the window loses its oldest rows.
"""

import dataclasses
import pathlib
import re
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
sys.path.insert(0, str(HERE.parent / "terminal"))

from harness import Tally  # noqa: E402
from run_tmux import Tmux  # noqa: E402
from screens import (SAVE, SAVE_NAME, marker, patch_from_last_row, patched, screen_problems,  # noqa: E402
                     write_refused_through_dos_from_last_row)
from wine import Wine, run_in_pane, running, windows_path  # noqa: E402

BUFFER_ROWS = 300
ROWS = 25  # the pane's, and so the window's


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
    (temp / "tail").write_bytes(b"".join(b" " + a.encode() for a in case.args))
    dump = temp / "dump.txt"
    command = ["wine", helpers / "tall_console.exe", BUFFER_ROWS, case.window_top, ROWS, 5, windows_path(temp / "tail"),
               windows_path(program), windows_path(dump)]
    # Standard output on the console; input from elsewhere, so an error waits for no key.
    ran = run_in_pane(tmux, wine, case.name, folder, command, redirect="</dev/null")
    save.chmod(0o644)
    if ran is None:
        return ["did not end"]
    status, _, _ = ran
    if not dump.exists():
        return [f"no buffer read back (status {status})"]
    first, *rows = dump.read_text().split("\n")
    top, cursor_row, cursor_column = map(int, first.split())
    problems = [] if status == case.status else [f"exit status {status}, expected {case.status}"]
    problems += history_problems(case, top, rows)
    problems += screen_problems(case.screen, {r: rows[top + r - 1] for r in range(1, ROWS + 1)})
    cursor = (cursor_row - top + 1, cursor_column + 1)
    if cursor != case.final_cursor:
        problems.append(f"cursor at {cursor} of the window, expected {case.final_cursor}")
    if save.read_bytes() != case.save_after:
        problems.append("the save file holds other bytes than expected")
    if problems:
        problems.append("window:\n" + "\n".join(rows[top:top + ROWS]))
    return problems


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit("usage: tall_console_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(sys.argv[1]).resolve()
    helpers = pathlib.Path(sys.argv[2]).resolve()
    tally = Tally()
    with running(sys.argv[3]) as wine, tempfile.TemporaryDirectory(prefix="tierfix-wine-tall-") as base:
        tmux = Tmux(base)
        try:
            tmux.start_server()
            for case in CASES:
                tally.add(case.name, run(tmux, wine, program, helpers, case, base))
        finally:
            tmux.kill_server()
    tally.finish()


if __name__ == "__main__":
    main()
