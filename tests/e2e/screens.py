"""The screens both programs are expected to show: the screen-test runners on tmux
(tests/terminal/run_tmux.py) and in DOSBox (tests/dos/run_screen.py) start from a screen
whose row r begins with the marker "<r>", put the cursor somewhere and run the program.

A screen is a dict {row: text without trailing blanks} (rows 1-based); rows left out are
not compared. Positions are (row, column), 1-based.
"""

import re

USAGE_LINES = ["", " TIERFIX <FILENAME> <Level>", "", "Example :    TIERFIX ROVAKE00.GAM 69", ""]
USAGE_BYTES = b"".join(line.encode() + b"\r\n" for line in USAGE_LINES)


def marker(r):
    return f"<{r}>"


def markers(rows):
    return {r: marker(r) for r in range(1, rows + 1)}


def usage_from_mid_row(rows, r):
    """The usage text with the cursor on row r (not the last): the first line end only ends
    row r, and the empty lines leave the rows they pass as they were."""
    screen = markers(rows)
    screen[r + 1] = USAGE_LINES[1]
    screen[r + 3] = USAGE_LINES[3]
    return screen, (r + 5, 1)


def usage_from_last_row(rows):
    """The usage text with the cursor on the last row: the print window (rows 1 to H-1)
    scrolls once before the first output and once at each of the five line ends; the last
    row keeps its marker."""
    screen = {r: marker(r + 6) for r in range(1, rows - 6)}
    screen.update({rows - 6: "", rows - 5: USAGE_LINES[1], rows - 4: "", rows - 3: USAGE_LINES[3],
                   rows - 2: "", rows - 1: "", rows: marker(rows)})
    return screen, (rows - 1, 1)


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


# The row that a run-time error report leaves: its address differs from build to build.
OVERFLOW_REPORT = re.compile(r"Overflow in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}")


def report_from_mid_row(rows, r):
    """A run-time error report before any output, with the cursor on row r: DOS console
    output from the cursor, CR LF, the message and CR LF again."""
    screen = markers(rows)
    screen[r + 1] = OVERFLOW_REPORT
    return screen, (r + 2, 1)


def _matches(expected, text):
    return expected.fullmatch(text) is not None if isinstance(expected, re.Pattern) else expected == text


def screen_problems(expected, shown):
    """Lines saying where `shown` ({row: text}) differs from `expected` (texts, or patterns
    that a row must match whole)."""
    return [f"row {r}: {shown.get(r, '')!r}, expected {getattr(text, 'pattern', text)!r}"
            for r, text in sorted(expected.items()) if not _matches(text, shown.get(r, ""))]
