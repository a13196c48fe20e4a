# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The screens both programs are expected to show: the screen-test runners on tmux
(tests/screen/linux.py) and in DOSBox (tests/screen/dos.py) start from a screen
whose row r begins with the marker "<r>", put the cursor somewhere and run the program.

A screen is a dict {row: text without trailing blanks, or a pattern the row must match
whole} (rows 1-based); rows left out are not compared. Positions are (row, column), 1-based.
"""

import re

from tests.harness.saves import SAVE, SAVE_LEVEL, SAVE_NAME, patched  # noqa: F401 (used by the runners)

USAGE_LINES = ["", " TIERFIX <FILENAME> <Level>", "", "Example :    TIERFIX ROVAKE00.GAM 69", ""]
USAGE_BYTES = b"".join(line.encode() + b"\r\n" for line in USAGE_LINES)


def report(message):
    """The row that a run-time error report leaves: its address differs from build to build."""
    return re.compile(re.escape(message) + r" in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}")


def marker(r):
    return f"<{r}>"


def markers(rows):
    return {r: marker(r) for r in range(1, rows + 1)}


def printed_from_mid_row(rows, r, lines):
    """Lines printed from a cursor on row r, each ended by a line end: `lines` are the
    texts of rows r, r+1, ..., None for a row that is left as it was (an empty line, or
    the rest of row r when the first item does not fit after the cursor)."""
    screen = markers(rows)
    for i, text in enumerate(lines):
        if text is not None:
            screen[r + i] = text
    return screen, (r + len(lines), 1)


def printed_from_last_row(rows, lines):
    """Lines printed from a cursor on the last row: rows 1 to H-1 scroll once before the
    first output, which starts on row H-1, and once at each line end (on a terminal taller
    than the tool's screen the rows above it scroll with the print window); the last row
    keeps its marker. `lines` are the texts of the printed rows."""
    n = len(lines)
    screen = markers(rows)
    screen.update({k: marker(k + n + 1) for k in range(1, rows - n - 1)})
    for i, text in enumerate(lines):
        screen[rows - 1 - n + i] = text
    screen.update({rows - 1: "", rows: marker(rows)})
    return screen, (rows - 1, 1)


def usage_from_mid_row(rows, r):
    """The first line end only ends row r; the empty lines leave the rows they pass."""
    return printed_from_mid_row(rows, r, [None, USAGE_LINES[1], None, USAGE_LINES[3], None])


def usage_from_last_row(rows):
    return printed_from_last_row(rows, USAGE_LINES)


def usage_on_cleared_screen(rows):
    """The usage text after a switch to a text mode, which clears the screen: printing
    starts at the top left."""
    screen = {r: "" for r in range(1, rows + 1)}
    screen[2] = USAGE_LINES[1]
    screen[4] = USAGE_LINES[3]
    return screen, (6, 1)


def usage_as_bytes_from_last_row(rows):
    """Standard output on a terminal: its own line feeds scroll the whole screen."""
    screen = {r: marker(r + 5) for r in range(1, rows - 4)}
    screen.update({rows - 4: USAGE_LINES[1], rows - 3: "", rows - 2: USAGE_LINES[3], rows - 1: "", rows: ""})
    return screen, (rows, 1)


LEVEL_WAS = f"Level was    :  {SAVE_LEVEL}"


def patch_lines(level):
    return [LEVEL_WAS, None, f"Level is now :  {level}", f" {level}", None, "Ready.", None]


def patch_after_cursor_at_column_70(rows, r, level):
    """The 15-character label does not fit in the 11 columns after column 70: a line end
    comes first."""
    return printed_from_mid_row(rows, r, [None] + patch_lines(level))


def patch_with_label_filling_the_row(rows, r, columns, level):
    """From a cursor at column W - 14 the 15-character label fits exactly in the rest of row
    r; the stored level's item does not fit after it and starts the next row, with no empty
    row between them."""
    label_row = marker(r).ljust(columns - 15) + "Level was    :"
    return printed_from_mid_row(rows, r, [label_row, f" {SAVE_LEVEL}"] + patch_lines(level)[1:])


def patch_from_last_row(rows, column, level):
    lines = [(" " * (column - 1) + LEVEL_WAS if i == 0 else text or "") for i, text in enumerate(patch_lines(level))]
    return printed_from_last_row(rows, lines)


WRITE_REFUSED = report("Path/File access error")


def write_refused_after_column_70(rows, r):
    """The file can be read, not written: the stored level is shown, then the report comes
    through DOS console output from the print position (CR LF, the message, CR LF)."""
    return printed_from_mid_row(rows, r, [None, LEVEL_WAS, None, None, WRITE_REFUSED])


def write_refused_through_dos_from_last_row(rows, column):
    """The write is refused after the stored level was shown from a cursor on the last row.
    The report comes through DOS console output, which knows no print window: its first line
    end reaches the last row, the message is written there, and the line end after it
    scrolls the whole screen. The print position never goes below row H-1, so the cursor is
    put back there, at the start of the message's row."""
    screen = {k: marker(k + 4) for k in range(1, rows - 4)}
    screen.update({rows - 4: " " * (column - 1) + LEVEL_WAS, rows - 3: "", rows - 2: "", rows - 1: WRITE_REFUSED,
                   rows: ""})
    return screen, (rows - 1, 1)


def write_refused_on_cleared_screen(rows):
    """The write is refused after a switch to a text mode: the stored level is shown from the
    top left, and the report follows from the print position."""
    screen = {r: "" for r in range(1, rows + 1)}
    screen.update({1: LEVEL_WAS, 4: WRITE_REFUSED})
    return screen, (5, 1)


def report_from_mid_row(rows, r, message="Overflow"):
    """A run-time error report before any output, from a cursor on row r."""
    screen = markers(rows)
    screen[r + 1] = report(message)
    return screen, (r + 2, 1)


def report_from_last_row(rows, message="Overflow"):
    """A run-time error report before any output, from a cursor on the last row: DOS console
    output knows no print window, so each of its two line ends scrolls the whole screen; the
    report lands on row H-1 and the last row is left empty (for the key prompt)."""
    screen = {k: marker(k + 2) for k in range(1, rows - 1)}
    screen.update({rows - 1: report(message), rows: ""})
    return screen, (rows, 1)


KEY_PROMPT = "Hit any key to return to system"


def with_key_prompt(screen_and_cursor):
    """A report's screen followed by the key prompt: a line end (the row it passes keeps what
    it held), the prompt, and after the key a line end."""
    screen, (row, _) = screen_and_cursor
    screen = dict(screen)
    screen[row + 1] = KEY_PROMPT
    return screen, (row + 2, 1)


def _matches(expected, text):
    return expected.fullmatch(text) is not None if isinstance(expected, re.Pattern) else expected == text


def screen_problems(expected, shown):
    """Lines saying where `shown` ({row: text}) differs from `expected`."""
    return [f"row {r}: {shown.get(r, '')!r}, expected {getattr(text, 'pattern', text)!r}"
            for r, text in sorted(expected.items()) if not _matches(text, shown.get(r, ""))]
