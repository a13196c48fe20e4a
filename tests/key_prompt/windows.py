# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The key prompt of tierfix.exe after a run-time error, on wine's console in a real
terminal (tmux).

    python3 -m tests.key_prompt.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

The cases of tests/key_prompt/linux.py, with the program started through launch.exe
so that its standard input and output are wine's console on the terminal. Wine keeps the
terminal in raw mode for as long as it runs, so the key wait cannot be seen in the terminal's
settings: a key is typed once the prompt shows and a moment has passed, and typed again
should it still meet the time before the flush of typed-ahead keys. Before the program the
terminal is cleared: wine's console starts blank with its cursor at the top left.

Cases of its own: Ctrl-C typed while the program is held in its read of the save, which
must change nothing; the program on a console of its own (OWN_CONSOLE_CASES), which
waits for a key before that console closes; and the command with which README.md says to try
the program, run after the shell has filled the terminal with lines. Left out: a signal
during the wait. A Windows program is ended from outside by TerminateProcess, which gives it
no chance to act.
"""

import os
import pathlib
import re
import shlex
import shutil
import sys
import time

from tests.harness.saves import SAVE_NAME
from tests.key_prompt import linux as terminal
from tests.screen.screens import patch_lines
from tests.targets.windows.wine import Wine, failed_to_start, running, windows_path

HERE = pathlib.Path(__file__).resolve().parent

# From the prompt to the key wait the program pauses briefly and flushes the input.
PROMPT_TO_WAIT_SECONDS = 0.5


class WineSession(terminal.Session):
    wait_seen = False

    def waits_for_key(self):
        time.sleep(PROMPT_TO_WAIT_SECONDS)
        return True


def command_maker(wine: Wine, helpers: pathlib.Path, program: pathlib.Path):
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in wine.env().items() if k != "PATH")

    def command_for(folder, args):
        tail = pathlib.Path(folder) / "tail"
        tail.write_bytes(b"".join(b" " + a.encode() for a in args))
        run = " ".join(shlex.quote(a) for a in [
            "wine", str(helpers / "launch.exe"), windows_path(tail), windows_path(program)])
        return f"printf '\\033[H\\033[2J'; env {env} {run}"

    return command_for


# Left out as well: the report from the window's bottom row, since wine's console always
# starts with its cursor at the top left.
LINUX_TERMINAL_ONLY = {"report_on_window_bottom_row"}
CASES = [case for case in terminal.CASES
         if case[1] is not terminal.case_terminated_while_waiting and case[0] not in LINUX_TERMINAL_ONLY]


# Ctrl-C during a run: the program's first read of the save is held back (strace's delay)
# while Ctrl-C is typed, and the patch goes on to its end.
HELD_READ_US = 2_000_000


def held_at_read(command_for):
    def command(folder, args):
        strace = shlex.join(["strace", "-f", "-qq", "-o", "/dev/null", "-P", str(pathlib.Path(folder) / SAVE_NAME),
                             "-e", f"inject=read:delay_enter={HELD_READ_US}:when=1"])
        return command_for(folder, args).replace("; env ", f"; {strace} env ", 1)
    return command


def held_in_read(path: str) -> bool:
    """Whether a process that has `path` open (the program; the wineserver has it open too)
    is stopped by its tracer."""
    for proc in pathlib.Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if (any(os.readlink(fd) == path for fd in (proc / "fd").iterdir())
                    and (proc / "stat").read_text().rsplit(")", 1)[1].split()[0] == "t"):
                return True
        except OSError:
            continue
    return False


def case_ctrl_c_during_a_patch(session):
    session.start()
    if not terminal.wait_until(lambda: held_in_read(os.path.join(session.folder, SAVE_NAME))):
        return ["the program's read of the save was not held back"]
    session.keys("C-c")
    problems = terminal.end_problems(session, 0)
    if session.read(SAVE_NAME) != terminal.patched(terminal.SAVE, 5):
        problems.append("the save was not patched")
    if not any(row.startswith("Ready.") for row in session.rows()):
        problems.append("no Ready. on the screen")
    return problems


# A console of its own, as when the program is opened from Explorer: run by wine straight
# from the terminal, the program is the only one on the console that wine makes for it. Its
# last lines wait for a key, once: after a report the key prompt's key is enough.
CLOSING_PROMPT = "Hit any key to close this window"


def own_console(wine: Wine, program: pathlib.Path):
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in wine.env().items() if k != "PATH")

    def command_for(folder, args):
        return f"printf '\\033[H\\033[2J'; env {env} wine {shlex.join([str(program), *args])}"
    return command_for


def closing_prompt_shown(session):
    return any(row.rstrip() == CLOSING_PROMPT for row in session.rows())


def case_own_console_waits_after_the_patch(session):
    session.start()
    if not terminal.wait_until(lambda: closing_prompt_shown(session)):
        return ["no closing prompt; pane:", *session.rows()]
    time.sleep(PROMPT_TO_WAIT_SECONDS + terminal.STILL_WAITING_SECONDS)
    if session.exists("done"):
        return ["the program ended with no key"]
    terminal.press(session, "k")
    problems = terminal.end_problems(session, 0)
    if session.read(SAVE_NAME) != terminal.patched(terminal.SAVE, 5):
        problems.append("the save was not patched")
    rows = [row.rstrip() for row in session.rows()]
    if CLOSING_PROMPT in rows and session.cursor()[:2] != (rows.index(CLOSING_PROMPT) + 1, 0):
        problems.append(f"the key did not end the prompt's line: cursor at {session.cursor()[:2]} (0-based)")
    return problems


def case_own_console_waits_once_after_a_report(session):
    session.start()
    problems = terminal.wait_for_key_wait(session)
    if problems:
        return problems
    terminal.press(session, "k")
    problems = terminal.end_problems(session, 255)
    if closing_prompt_shown(session):
        problems.append("a second wait after the key prompt")
    return problems


def case_own_console_output_redirected(session):
    session.start()
    problems = terminal.end_problems(session, 0)
    if session.read("out.txt").count(b"Ready.") != 1 or closing_prompt_shown(session):
        problems += ["the output is not the patch's alone; pane:", *session.rows()]
    return problems


README = HERE.parent.parent / "README.md"


def the_readme_way(wine: Wine, program: pathlib.Path):
    """README.md's command to try the programs on Linux (one for each, the same but for the
    program's path), with this program's path, after lines that fill the terminal; the shell
    writes a line after it."""
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in wine.env().items() if k != "PATH")
    text = " ".join(README.read_text().split())
    sentence = re.search(r"To try them on Linux .*?`\. ", text)
    found = re.findall(r"`([^`]*wine build/\S*tierfix\.exe[^`]*)`", sentence.group(0) if sentence else "")
    commands = {re.sub(r"build/\S*tierfix\.exe", lambda _: shlex.quote(str(program)), c) for c in found}
    if len(commands) != 1:
        raise RuntimeError(f"README.md has no one command to try the programs on Linux: {found}")
    command = commands.pop()

    def command_for(folder, args):
        return f"export {env}; seq 1 40; {command}; status=$?; echo next; (exit $status)"
    return command_for


def case_the_readme_way(session):
    """The patch's lines in order from where the command's output starts, the closing prompt
    if wine made the console for the program alone, and the shell's line on a row of its own."""
    session.start()
    ended = lambda: session.exists("done")  # noqa: E731
    if terminal.wait_until(lambda: closing_prompt_shown(session) or ended()) and not ended():
        time.sleep(PROMPT_TO_WAIT_SECONDS)
        terminal.press(session, "k")
    problems = terminal.end_problems(session, 0)
    if session.read(SAVE_NAME) != terminal.patched(terminal.SAVE, 69):
        problems.append("the save was not patched")
    rows = [row.rstrip() for row in session.rows()]
    expected = [text or "" for text in patch_lines(69)] + [CLOSING_PROMPT] * (CLOSING_PROMPT in rows) + ["next"]
    if rows[:len(expected)] != expected or any(rows[len(expected):]):
        problems += ["the pane does not show the patch's lines and the shell's line after them:", *rows]
    return problems


OWN_CONSOLE_CASES = [
    ("own_console_waits_after_the_patch", case_own_console_waits_after_the_patch, "", "patch"),
    ("own_console_waits_once_after_a_report", case_own_console_waits_once_after_a_report, "", None),
    ("own_console_output_redirected", case_own_console_output_redirected, ">out.txt", "patch"),
]


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: python3 -m tests.key_prompt.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(sys.argv[1]).resolve()
    helpers = pathlib.Path(sys.argv[2]).resolve()
    with running(sys.argv[3]) as wine:
        command_for = command_maker(wine, helpers, program)
        cases = list(CASES) + OWN_CONSOLE_CASES
        commands = {case[0]: own_console(wine, program) for case in OWN_CONSOLE_CASES}
        cases.append(("the_readme_way", case_the_readme_way, "", "patch"))
        commands["the_readme_way"] = the_readme_way(wine, program)
        if shutil.which("strace"):
            cases.append(("ctrl_c_during_a_patch", case_ctrl_c_during_a_patch, "", "patch"))
            commands["ctrl_c_during_a_patch"] = held_at_read(command_for)
        else:
            print("skip ctrl_c_during_a_patch: needs strace")

        def session(base, case):
            return WineSession(base, case[0], str(program), *case[2:],
                               command_for=commands.get(case[0], command_for))
        return terminal.run_sessions(cases, session, "tierfix-wine-keys-", failed_to_start)


if __name__ == "__main__":
    sys.exit(main())
