# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The key prompt after a run-time error, on a real terminal (tmux).

With standard input and standard output both the terminal, a failing run shows the report,
an empty line and "Hit any key to return to system", and waits: a key ends the wait (Ctrl-C
too, as a plain key), and one typed with it is discarded rather than left for the shell.
Keys typed before the program starts are the shell's: the program writes its output as plain
lines rather than ask the terminal where its cursor is behind them, and they stay in the
terminal's input unless the key prompt's flush takes them. The prompt is due on any terminal,
also one that cannot be drawn on. Every case checks that the terminal is given back as it was: the same settings (`stty -a`), the whole screen as the scroll region
and a visible cursor, also when the run had drawn on the screen and when a signal ends the
wait.

Keys are typed only once the program waits for them: its terminal in raw mode and the
program asleep in its read of it, past the flush of typed-ahead keys. (Where that read
cannot be seen, as under wine, a key is typed again should it have met the moment before
the flush.) Every wait is for such a condition, up to the limit of tests/harness/waiting.py.

Usage: python3 -m tests.key_prompt.linux path/to/tierfix
TIERFIX_EMULATOR, when set, is put in front of the program (see tests.targets.linux.emulator).
Prints SKIP and ends with status 0 when tmux is not installed.
"""

import os
import pathlib
import re
import shlex
import signal
import sys
import time

from tests.harness.saves import SAVE, SAVE_NAME, patched
from tests.harness.results import program_argument
from tests.harness.tmux import Session, run_sessions
from tests.harness.waiting import in_call, wait_until
from tests.targets.linux import emulator

PROMPT = "Hit any key to return to system"
OVERFLOW = re.compile(r"Overflow in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}")
WRITE_REFUSED = re.compile(r"Path/File access error in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}")
# Where the key wait cannot be seen (Session.wait_seen False): long enough, once the program
# waits for a key, for it to have ended had the early key counted; how long a key may take
# to end the wait before it is typed again, and how often.
STILL_WAITING_SECONDS = 0.5
KEY_ANSWER_SECONDS = 10
KEY_TRIES = 5


def prompt_shown(session):
    return any(row.rstrip() == PROMPT for row in session.rows())


def wait_for_key_wait(session):
    """Problems when the program does not come to wait for a key."""
    if not wait_until(lambda: prompt_shown(session)):
        return ["no prompt; pane:", *session.rows()]
    if not wait_until(session.waits_for_key):
        return ["the prompt shows, but the program does not read a key"]
    return []


def press(session, key):
    """Types the key once the program waits for it. Where the wait cannot be seen, types it
    until the program has ended: one typed in the moment between the raw mode and the flush
    of typed-ahead keys is discarded, as it should be. It is typed again only once the
    terminal has handed the last one on and the program still runs."""
    if session.wait_seen:
        if wait_until(session.waits_for_key):
            session.keys(key)
        return
    for _ in range(KEY_TRIES):
        session.keys(key)
        wait_until(lambda: session.exists("done") or session.input_pending() == 0)
        if wait_until(lambda: session.exists("done"), KEY_ANSWER_SECONDS):
            return


def end_problems(session, status, left=""):
    """What is wrong once the program should have ended with `status`, leaving the keys
    `left` in the terminal's input for the shell."""
    if not wait_until(lambda: session.exists("done")):
        return ["the program did not end; pane:", *session.rows()]
    problems = []
    got = int(session.read("status.txt"))
    if got != status:
        problems.append(f"exit status {got}, expected {status}")
    if session.read("left.txt") != f"[{left}]\n".encode():
        problems.append(f"keys left in the terminal's input for the shell: {session.read('left.txt')!r}, "
                        f"expected {left!r}")
    if session.read("stty-before.txt") != session.read("stty-after.txt"):
        problems.append("terminal settings changed:\n" + session.read("stty-before.txt").decode() +
                        "\n" + session.read("stty-after.txt").decode())
    if session.scroll_region() != (0, 24):
        upper, lower = session.scroll_region()
        problems.append(f"scroll region rows {upper + 1} to {lower + 1} left at the end")
    if not session.cursor()[2]:
        problems.append("cursor left hidden")
    return problems


def screen_problems(session, report=OVERFLOW, last_row=None):
    """The report, an empty line, the prompt, and the cursor at the start of the next row;
    with `last_row`, the terminal's last row (25) must still show that text."""
    rows = [row.rstrip() for row in session.rows()][:25]
    problems = []
    if last_row is not None:
        if rows[24] != last_row:
            problems.append(f"the last row shows {rows[24]!r}, not {last_row!r}")
        rows = rows[:24]
    at = [i for i, row in enumerate(rows) if report.fullmatch(row)]
    if len(at) != 1:
        return ["the report line is not shown once; pane:", *rows]
    r = at[0]
    if r + 2 >= len(rows):
        return problems + ["the prompt is not below the report; pane:", *session.rows()]
    if rows[r + 1] != "" or rows[r + 2] != PROMPT:
        problems.append("no empty line and prompt after the report")
    row, column, visible = session.cursor()
    if (row, column) != (r + 3, 0):
        problems.append(f"cursor at row {row + 1} column {column + 1}, not at the start of the row "
                        f"after the prompt (row {r + 4})")
    if not visible:
        problems.append("cursor hidden")
    if any(row != "" for row in rows[r + 3:]):
        problems.append("something was written after the prompt (an echoed key?)")
    if problems:
        problems += ["pane:", *rows]
    return problems


def type_ahead(session, keys):
    """Keys typed while the shell waits, before the program runs (the terminal echoes them)."""
    session.keys(keys)
    if not wait_until(lambda: session.rows()[1].startswith(keys)):
        return ["the keys typed ahead were not echoed; pane:", *session.rows()]
    session.start()
    return []


def case_keys_typed_ahead_of_a_patch(session):
    # The terminal's answer to the cursor question would come behind them: the program does
    # not ask, writes its lines to standard output as bytes and leaves the keys to the shell.
    problems = type_ahead(session, "abc") or end_problems(session, 0, left="abc")
    if not problems and session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    if not problems and "Ready." not in [row.rstrip() for row in session.rows()]:
        problems += ["no Ready. line; pane:", *session.rows()]
    return problems


# More keys than the program's first reading of the terminal took.
MANY_KEYS = "".join(chr(ord("a") + i % 26) for i in range(100))


def case_many_keys_typed_ahead_of_a_patch(session):
    session.keys(MANY_KEYS)
    if not wait_until(lambda: "".join(session.rows()[1:3]).startswith(MANY_KEYS)):
        return ["the keys typed ahead were not echoed; pane:", *session.rows()]
    session.start()
    problems = end_problems(session, 0, left=MANY_KEYS)
    if not problems and session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    return problems


def case_keys_typed_ahead_of_a_report(session):
    # The prompt is due all the same, and its flush takes the key typed ahead, as on DOS.
    problems = type_ahead(session, "x") or wait_for_key_wait(session)
    if problems:
        return problems
    return still_waiting(session) or press_and_end(session)


def still_waiting(session):
    """Problems when the wait has ended though no key was typed since it began: the
    program, asleep in its read past the flush, took no key that came before. Where that
    read cannot be seen, it must not have ended a moment later."""
    if session.wait_seen:
        return [] if session.waits_for_key() and not session.exists("done") else ["the wait ended with no key"]
    time.sleep(STILL_WAITING_SECONDS)
    return ["the wait ended with no key"] if session.exists("done") else []


def press_and_end(session, keys="k"):
    press(session, keys)
    return end_problems(session, 255) or screen_problems(session)


def case_key_ends_the_wait(session):
    session.start()
    return wait_for_key_wait(session) or still_waiting(session) or press_and_end(session)


def case_two_keys_at_once(session):
    # The first ends the wait, the second is discarded.
    session.start()
    return wait_for_key_wait(session) or still_waiting(session) or press_and_end(session, "kj")


def case_ctrl_c_is_a_key(session):
    return pressed_in_the_wait(session, "C-c") or screen_problems(session)


def case_key_after_drawing(session):
    # The stored level is drawn on the screen (scroll region set, cursor hidden), then the
    # write is refused: after the key the terminal is given back whole.
    return pressed_in_the_wait(session) or screen_problems(session, WRITE_REFUSED)


def pressed_in_the_wait(session, key="k"):
    """Starts the run and types `key` once it waits for one: the problems of the wait and of
    the run's end."""
    session.start()
    return wait_for_key_wait(session) or (press(session, key) or end_problems(session, 255))


def case_terminated_while_waiting(session):
    session.start()
    problems = wait_for_key_wait(session)
    if problems:
        return problems
    pid = session.program_pid()
    if pid is None:
        return ["the program is not running while the prompt shows"]
    os.kill(pid, signal.SIGTERM)
    return end_problems(session, 128 + signal.SIGTERM)



LAST_ROW = "text on the last row"
# The cursor on row 24, the bottom row of the print window, with text on the last row below it.
CURSOR_ABOVE_LAST_ROW = f"printf '\\033[25;1H{LAST_ROW}\\033[24;1H'"


def case_report_on_window_bottom_row(session):
    # Before anything is drawn, the report's line ends scroll the print window (rows 1 to
    # 24), as the prompt's do: the last row keeps its text, and the prompt ends on row 24.
    problems = pressed_in_the_wait(session) or screen_problems(session, last_row=LAST_ROW)
    row, _, _ = session.cursor()
    if not problems and row != 23:
        problems.append(f"cursor on row {row + 1}, not on the window's bottom row 24")
    return problems


def case_output_redirected(session):
    session.start()
    problems = end_problems(session, 255)
    output = session.read("out.txt") if session.exists("out.txt") else b""
    if not re.fullmatch(rb"\r\n" + OVERFLOW.pattern.encode() + rb"\r\n", output):
        problems.append(f"standard output {output!r}: the report alone was expected")
    if prompt_shown(session):
        problems.append("the prompt was shown with standard output redirected")
    return problems


# The first write of the run (the cursor question, where it is asked) waits this long; the
# keys come once the program is held there.
QUESTION_DELAY_US = 2_500_000


def program_pids(session):
    """The processes under the pane's shell: the program, and a tracer in front of it."""
    shell = session.tmux("display", "-p", "-t", session.name, "#{pane_pid}").stdout.strip()
    pids = [int(shell)]
    while pids:
        pid = pids.pop()
        yield pid
        try:
            pids += [int(c) for c in pathlib.Path(f"/proc/{pid}/task/{pid}/children").read_text().split()]
        except OSError:
            continue


def held_in_first_write(session):
    """Whether a process under the pane's shell is stopped by its tracer in a write."""
    return any(in_call(pid, "write", "t") is not None for pid in program_pids(session))


def behind_refused_tiocsti(program, args):
    """The program where keys cannot be given back to the terminal, its first write held."""
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "without_tiocsti.py")
    return shlex.join([sys.executable, helper, "strace", "-qq", "-o", "/dev/null", "-e", "trace=write",
                       "-e", f"inject=write:delay_enter={QUESTION_DELAY_US}:when=1", program, *args])


def behind_held_question(program, args):
    """The program with its first write held, where keys can be given back."""
    return shlex.join(["strace", "-qq", "-o", "/dev/null", "-e", "trace=write",
                       "-e", f"inject=write:delay_enter={QUESTION_DELAY_US}:when=1", *emulator(), program, *args])


def keys_during_the_question(keys):
    """Keys typed while the answer to the cursor question is awaited (read with it, they
    could not be given back) come in front of the answer: they stay the shell's, in order."""
    def run(session):
        session.start()
        if not wait_until(lambda: held_in_first_write(session)):
            return ["the program's first write was not held back"]
        session.keys(keys)
        problems = end_problems(session, 0, left=keys)
        if not problems and session.read(SAVE_NAME) != patched(SAVE, 5):
            problems.append("the save file was not patched")
        return problems
    return run


# The pause before the key wait is held this long; a key typed then is discarded unseen.
PAUSE_DELAY_US = 2_000_000
PAUSES = "nanosleep,clock_nanosleep"


def behind_held_pause(program, args):
    """The program with the pause before its key wait held back."""
    return shlex.join(["strace", "-qq", "-o", "/dev/null", "-e", f"trace={PAUSES}",
                       "-e", f"inject={PAUSES}:delay_enter={PAUSE_DELAY_US}:when=1", *emulator(), program, *args])


def held_in_pause(session):
    return any(in_call(pid, call, "t") is not None for pid in program_pids(session) for call in PAUSES.split(","))


def traced_program_waits_for_key(session):
    return any(session.waits_for_key(pid) for pid in program_pids(session))


def case_key_during_the_pause(session):
    # Regression: the key was discarded, but echoed behind the prompt ("...systemx").
    session.start()
    if not wait_until(lambda: held_in_pause(session)):
        return ["the pause before the key wait was not held back; pane:", *session.rows()]
    session.keys("x")
    if not wait_until(lambda: traced_program_waits_for_key(session)):
        return ["the program does not come to wait for a key; pane:", *session.rows()]
    if session.exists("done"):
        return ["the key typed during the pause ended the wait"]
    session.keys("k")
    return end_problems(session, 255) or screen_problems(session)


def in_own_session(program, args):
    """The program in a session of its own: the terminal is not its controlling terminal."""
    return shlex.join(["setsid", *emulator(), program, *args])


def in_background(program, args):
    """The program as a background job, with the stops' default actions back (tmux starts
    the pane's shell with SIGTTIN and SIGTTOU ignored)."""
    run = shlex.join(["env", "--default-signal=TTIN,TTOU", *emulator(), program, *args])
    return f"set -m\n{run} &\nwait $!"


def case_outside_the_foreground(session):
    # Regression: the key prompt took one of the keys typed for the shell and flushed the
    # rest. Outside the terminal's foreground input is not the console: no prompt.
    problems = type_ahead(session, "abc") or end_problems(session, 255, left="abc")
    if not problems and not any(OVERFLOW.fullmatch(row.rstrip()) for row in session.rows()):
        problems += ["no report; pane:", *session.rows()]
    if prompt_shown(session):
        problems += ["the prompt was shown; pane:", *session.rows()]
    return problems


# (name, run, redirection, save file (see Session), shell commands before the run, and
# where given, how the program is started: start(program, args) gives the shell command)
CASES = [
    ("two_keys_at_once", case_two_keys_at_once, "", None),
    # Regression: the cursor question read and threw away keys typed ahead.
    ("keys_typed_ahead_of_a_patch", case_keys_typed_ahead_of_a_patch, "", "patch"),
    # Regression: keys typed ahead, a dumb terminal or one that did not answer the cursor
    # question (tests/screen/linux.py) took the report's prompt away.
    ("keys_typed_ahead_of_a_report", case_keys_typed_ahead_of_a_report, "", None),
    ("dumb_terminal", case_key_ends_the_wait, "", None, "export TERM=dumb"),
    ("ctrl_c_is_a_key", case_ctrl_c_is_a_key, "", None),
    ("key_after_drawing", case_key_after_drawing, "", "read_only"),
    ("terminated_while_waiting", case_terminated_while_waiting, "", None),
    # Regression: a signal during the wait left the drawing's scroll region and hidden cursor.
    ("terminated_after_drawing", case_terminated_while_waiting, "", "read_only"),
    ("output_redirected", case_output_redirected, ">out.txt", None),
    ("report_on_window_bottom_row", case_report_on_window_bottom_row, "", None, CURSOR_ABOVE_LAST_ROW),
]

# Cases of Linux's terminal alone, which the runners of other programs leave out.
LINUX_CASES = [
    # Regression: where the kernel refused TIOCSTI, such keys were lost.
    ("keys_during_the_question_without_tiocsti", keys_during_the_question("abc"), "", "patch", "",
     behind_refused_tiocsti),
    ("many_keys_typed_ahead_of_a_patch", case_many_keys_typed_ahead_of_a_patch, "", "patch"),
    # Regression: of more than 64 keys typed in front of the answer, the first 64 went back
    # and the rest stayed, with the answer behind them, in the shell's input.
    ("many_keys_during_the_question", keys_during_the_question(MANY_KEYS), "", "patch", "", behind_held_question),
    ("key_during_the_pause", case_key_during_the_pause, "", None, "", behind_held_pause),
    ("in_a_session_of_its_own", case_outside_the_foreground, "", None, "", in_own_session),
    ("in_the_background", case_outside_the_foreground, "", None, "", in_background),
]


def main():
    program = program_argument("python3 -m tests.key_prompt.linux path/to/tierfix", ["tmux"])
    def make_session(base, case):
        start = case[5] if len(case) > 5 else None
        command_for = None if start is None else lambda folder, args: start(program, args)
        return Session(base, case[0], program, *case[2:5], command_for=command_for)
    cases = CASES + LINUX_CASES
    if re.search(r"qemu-(arm|aarch64)", " ".join(emulator())):
        # qemu-user for ARM answers the program's probe of TIOCSTI (a null byte address)
        # itself, with EFAULT, so the kernel's refusal that the case injects is never seen.
        print("SKIP keys_during_the_question_without_tiocsti: qemu-user for ARM answers the probe itself")
        cases = [case for case in cases if case[0] != "keys_during_the_question_without_tiocsti"]
    return run_sessions(cases, make_session, "tierfix-keys-")


if __name__ == "__main__":
    sys.exit(main())
