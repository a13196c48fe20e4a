# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""tierfix.exe drawing on the console under wine, on a real terminal (tmux): what the
screen shows afterwards.

    python3 -m tests.screen.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Wine draws its console on the terminal with VT sequences, from a screen buffer of its own
that starts blank and with the cursor at the top left, whatever the terminal showed. So each
case clears the terminal, and screen.exe (tests/targets/windows/screen.cpp) draws the marker "<r>"
at the start of every row r into the console, puts the cursor somewhere and runs the program
on that console. The pane, the cursor, the terminal settings and the files are then checked
as for the Linux program (tests/screen/linux.py), against the same screens.
"""

import pathlib
import shlex
import sys
import tempfile

from tests.screen.linux import SCRIPT_END, cases, run_screen_cases
from tests.targets.windows.wine import Wine, failed_to_start, run_with_helper, windows_path


def script_maker(wine: Wine, helpers: pathlib.Path):
    """The case's shell script: screen.exe sets up the console and runs the program."""
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in wine.env().items() if k != "PATH")

    def script(case, program, folder):
        tail = pathlib.Path(folder) / "tail"
        tail.write_bytes(b"".join(b" " + a.encode() for a in case.args))
        row, column = case.cursor
        hide = 1 if case.before == "hide" else 0
        command = " ".join(shlex.quote(a) for a in [
            "wine", str(helpers / "screen.exe"), str(row), str(column), str(hide), windows_path(tail),
            windows_path(program)])
        return f"""cd {shlex.quote(folder)}
export {env}
stty -a >stty-before.txt
printf '\\033[H\\033[2J'
{command} {case.redirect}
{SCRIPT_END}"""

    return script


def run_all(tally, wine, program, helpers):
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-tmux-") as base:
        run_screen_cases(cases(wine=True), str(program), base, tally, script_maker(wine, helpers), failed_to_start)


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.screen.windows", None, run_all))
