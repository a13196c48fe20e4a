#!/usr/bin/env python3
"""tierfix.exe drawing on the console under wine, on a real terminal (tmux): what the
screen shows afterwards.

    screen_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Wine draws its console on the terminal with VT sequences, from a screen buffer of its own
that starts blank and with the cursor at the top left, whatever the terminal showed. So each
case clears the terminal, and screen.exe (tests/windows/screen.cpp) draws the marker "<r>"
at the start of every row r into the console, puts the cursor somewhere and runs the program
on that console. The pane, the cursor, the terminal settings and the files are then checked
as for the Linux program (tests/terminal/run_tmux.py), against the same screens.
"""

import os
import pathlib
import shlex
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
sys.path.insert(0, str(HERE.parent / "terminal"))

from run_tmux import Case, Tmux, run_case  # noqa: E402
from screens import (LEVEL_WAS, SAVE, SAVE_NAME, USAGE_BYTES, markers,  # noqa: E402
                     patch_after_cursor_at_column_70, patch_from_last_row, patch_with_label_filling_the_row,
                     patched, report_from_mid_row, usage_from_last_row, usage_from_mid_row,
                     write_refused_after_column_70, write_refused_through_dos_from_last_row)
from wine import Wine, windows_path  # noqa: E402

# Wine's console draws on the terminal after the program's own writes, later still on a
# busy machine: the pane must stay the same this long (seconds) before it is read.
WINE_SETTLE = 0.5


def cases():
    out = []
    for columns in (80, 40):
        screen, final = usage_from_mid_row(25, 5)
        out.append(Case(f"usage_{columns}x25_mid_row", columns, 25, (5, 10 if columns == 80 else 30), [],
                        screen, final))
        screen, final = usage_from_last_row(25)
        out.append(Case(f"usage_{columns}x25_last_row", columns, 25, (25, 5), [], screen, final))
    # The window's rows are the screen's rows, whatever their number.
    screen, final = usage_from_last_row(30)
    out.append(Case("usage_80x30_last_row", 80, 30, (30, 1), [], screen, final))
    screen, final = usage_from_mid_row(25, 2)
    out.append(Case("cursor_hidden_at_start", 80, 25, (2, 1), [], screen, final, before="hide"))
    screen, final = usage_from_mid_row(25, 1)
    out.append(Case("standard_input_not_the_console", 80, 25, (1, 1), [], screen, final, redirect="</dev/null"))
    # Redirected output leaves the screen as it was.
    for name, redirect in (("to_file", ">out.txt"), ("to_null", ">/dev/null"), ("to_pipe", "| cat >out.txt")):
        files = {"out.txt": USAGE_BYTES} if "out.txt" in redirect else {}
        out.append(Case(f"redirected_{name}", 80, 25, (25, 5), [], markers(25), (25, 5), redirect=redirect,
                        files=files))
    # A level outside the 16-bit range stops with a run-time error before anything is
    # printed. Standard input is not the console, so no key is waited for.
    screen, final = report_from_mid_row(25, 5)
    out.append(Case("runtime_error", 80, 25, (5, 10), ["ROVAKE00.GAM", "40000"], screen, final, status=255,
                    redirect="</dev/null"))
    patched_file = {SAVE_NAME: patched(SAVE, 69)}
    patch = ["ROVAKE00.GAM", "69"]
    out.append(Case("patch_80x25_column_70", 80, 25, (5, 70), patch, *patch_after_cursor_at_column_70(25, 5, 69),
                    save_file=True, files=patched_file))
    for columns in (80, 40):
        out.append(Case(f"patch_{columns}x25_last_row", columns, 25, (25, 5), patch, *patch_from_last_row(25, 5, 69),
                        save_file=True, files=patched_file))
        out.append(Case(f"patch_{columns}x25_label_fills_the_row", columns, 25, (5, columns - 14), patch,
                        *patch_with_label_filling_the_row(25, 5, columns, 69), save_file=True, files=patched_file))
    # W is 80 on a window wider than 80 columns, and 40 on one narrower.
    for columns, column in ((100, 75), (100, 90), (60, 30)):
        out.append(Case(f"patch_{columns}x25_column_{column}", columns, 25, (5, column), patch,
                        *patch_after_cursor_at_column_70(25, 5, 69), save_file=True, files=patched_file))
    # A save file that cannot be written: the report comes through the console's own output
    # from the print position. From the last row its line ends scroll the whole screen, as
    # DOS's do: the console has no print window.
    unchanged = {SAVE_NAME: SAVE}
    out.append(Case("write_refused_80x25_column_70", 80, 25, (5, 70), patch, *write_refused_after_column_70(25, 5),
                    status=255, redirect="</dev/null", save_file=True, read_only=True, files=unchanged))
    out.append(Case("write_refused_80x25_last_row", 80, 25, (25, 5), patch,
                    *write_refused_through_dos_from_last_row(25, 5),
                    status=255, redirect="</dev/null", save_file=True, read_only=True, files=unchanged))
    return out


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
echo $? >status.txt
stty -a >stty-after.txt
touch done
exec sleep 600
"""

    return script


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: screen_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = os.path.abspath(sys.argv[1])
    helpers = pathlib.Path(sys.argv[2]).resolve()
    wine = Wine(sys.argv[3])
    started = wine.start()
    failed = 0
    try:
        with tempfile.TemporaryDirectory(prefix="tierfix-wine-tmux-") as base:
            tmux = Tmux(base)
            try:
                tmux.start_server()
                for case in cases():
                    problems = run_case(tmux, case, program, base, script_maker(wine, helpers), WINE_SETTLE)
                    print(("FAIL " if problems else "ok   ") + case.name, flush=True)
                    for p in problems:
                        print("     " + p.replace("\n", "\n     "))
                    failed += bool(problems)
            finally:
                tmux.kill_server()
    finally:
        if started:
            wine.stop()
    print(f"{failed} failed" if failed else "all passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
