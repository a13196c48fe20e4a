# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The Linux program on a real terminal (tmux): what the screen shows afterwards.

Each case draws a marker "<r>" at the start of every row r, puts the cursor somewhere,
runs the program and captures the pane: its rows, the cursor (position and visibility),
the scroll region and the terminal settings (`stty -a`) before and after.

Usage: python3 -m tests.screen.linux path/to/tierfix
TIERFIX_EMULATOR, when set, is put in front of the program (see tests.targets.linux.emulator).
"""

import fcntl
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
from dataclasses import dataclass, field

from tests.harness.files import obeying_file_modes
from tests.harness.results import Tally, program_argument
from tests.harness.tmux import START_ATTEMPTS, serving
from tests.harness.waiting import LIMIT, blocked_reading, in_call, steady, wait_until
from tests.screen.screens import (KEY_PROMPT, LEVEL_WAS, SAVE, SAVE_NAME, USAGE_BYTES, USAGE_LINES, WRITE_REFUSED,
                                  marker, markers, patch_after_cursor_at_column_70, patch_from_last_row,
                                  patch_lines, patch_with_label_filling_the_row, patched, printed_from_last_row,
                                  report, report_from_last_row, report_from_mid_row, screen_problems,
                                  usage_as_bytes_from_last_row, usage_from_last_row, usage_from_mid_row,
                                  write_refused_after_column_70, write_refused_through_dos_from_last_row)
from tests.targets.linux import emulator


@dataclass
class Case:
    name: str
    columns: int
    rows: int
    cursor: tuple  # 1-based row and column at start
    args: list
    screen: dict  # expected rows (1-based): text without trailing blanks; rows left out are not compared
    final_cursor: tuple  # 1-based, or None when it is not compared
    status: int = 0
    redirect: str = ""  # shell redirections after the command
    before: str = ""  # shell commands just before the program
    files: dict = field(default_factory=dict)  # expected files in the case folder afterwards
    save_file: bool = False  # the sample save file lies in the case folder
    read_only: bool = False  # ... and can be read, not written
    # Lines that the pane's history and screen, read as one from the top, must hold one
    # after another; the rows are then not drawn with markers first.
    history: list = None


def cases(wine=False):
    """The screen cases of the Linux program on a terminal; with `wine`, those of tierfix.exe
    on wine's console, where screen.exe hides the cursor and there is no TERM to be dumb."""
    out = []
    for columns in (80, 40):
        screen, final = usage_from_mid_row(25, 5)
        out.append(Case(f"usage_{columns}x25_mid_row", columns, 25, (5, 10 if columns == 80 else 30), [],
                        screen, final))
        screen, final = usage_from_last_row(25)
        out.append(Case(f"usage_{columns}x25_last_row", columns, 25, (25, 5), [], screen, final))
    # A terminal's rows are the screen's rows, whatever their number.
    screen, final = usage_from_last_row(30)
    out.append(Case("usage_80x30_last_row", 80, 30, (30, 1), [], screen, final))
    screen, final = usage_from_mid_row(25, 2)
    hide = "hide" if wine else "printf '\\033[?25l'"
    out.append(Case("cursor_hidden_at_start", 80, 25, (2, 1), [], screen, final, before=hide))
    screen, final = usage_from_mid_row(25, 1)
    out.append(Case("standard_input_not_the_terminal", 80, 25, (1, 1), [], screen, final, redirect="</dev/null"))
    # Standard output opened for writing only: the answers are read from the terminal opened
    # once more.
    # From the last row, where drawing keeps that row and plain lines would not.
    if not wine:
        screen, final = usage_from_last_row(25)
        out.append(Case("output_opened_write_only", 80, 25, (25, 5), [], screen, final, redirect='>"$(tty)"'))
    # Redirected output leaves the screen as it was.
    for name, redirect in (("to_file", ">out.txt"), ("to_null", ">/dev/null"), ("to_pipe", "| cat >out.txt")):
        files = {"out.txt": USAGE_BYTES} if "out.txt" in redirect else {}
        out.append(Case(f"redirected_{name}", 80, 25, (25, 5), [], markers(25), (25, 5), redirect=redirect,
                        files=files))
    if not wine:
        screen, final = usage_as_bytes_from_last_row(25)
        out.append(Case("dumb_terminal_gets_bytes", 80, 25, (25, 5), [], screen, final, before="export TERM=dumb"))
    # A level outside the 16-bit range stops with a run-time error before anything is
    # printed. Standard input is not the terminal, so no key is waited for.
    screen, final = report_from_mid_row(25, 5)
    out.append(Case("runtime_error", 80, 25, (5, 10), ["ROVAKE00.GAM", "40000"], screen, final, status=255,
                    redirect="</dev/null"))
    if not wine:
        screen, final = report_from_last_row(25)
        out.append(Case("runtime_error_last_row", 80, 25, (25, 5), ["ROVAKE00.GAM", "40000"], screen, final,
                        status=255, redirect="</dev/null"))
        # The tool's screen is at most 255 rows: on a taller terminal, the bottom 255 rows, or
        # from the cursor's row on where that lies higher. Output starts at the cursor; the
        # rows above the tool's screen scroll with its print window.
        screen, final = usage_from_mid_row(300, 280)
        out.append(Case("usage_80x300_row_280", 80, 300, (280, 1), [], screen, final))
        screen, final = usage_from_mid_row(300, 10)
        out.append(Case("usage_80x300_row_10", 80, 300, (10, 1), [], screen, final))
        screen, final = printed_from_last_row(300, USAGE_LINES)
        out.append(Case("usage_80x300_last_row", 80, 300, (300, 1), [], screen, final))
    # The level patch: the label does not fit after column 70; from the last row.
    patched_file = {SAVE_NAME: patched(SAVE, 69)}
    patch = ["ROVAKE00.GAM", "69"]
    out.append(Case("patch_80x25_column_70", 80, 25, (5, 70), patch, *patch_after_cursor_at_column_70(25, 5, 69),
                    save_file=True, files=patched_file))
    for columns in (80, 40):
        out.append(Case(f"patch_{columns}x25_last_row", columns, 25, (25, 5), patch, *patch_from_last_row(25, 5, 69),
                        save_file=True, files=patched_file))
        out.append(Case(f"patch_{columns}x25_label_fills_the_row", columns, 25, (5, columns - 14), patch,
                        *patch_with_label_filling_the_row(25, 5, columns, 69), save_file=True, files=patched_file))
    # W is 80 on a terminal wider than 80 columns, and 40 on one narrower: the label fits in
    # neither's rest of the row, but would in the terminal's.
    out.append(Case("patch_100x25_column_75", 100, 25, (5, 75), patch, *patch_after_cursor_at_column_70(25, 5, 69),
                    save_file=True, files=patched_file))
    out.append(Case("patch_100x25_column_90", 100, 25, (5, 90), patch, *patch_after_cursor_at_column_70(25, 5, 69),
                    save_file=True, files=patched_file))
    out.append(Case("patch_60x25_column_30", 60, 25, (5, 30), patch, *patch_after_cursor_at_column_70(25, 5, 69),
                    save_file=True, files=patched_file))
    # A save file that cannot be written: the report follows the screen output, from the
    # print position. At the bottom the report's own line ends scroll only the print
    # window, which is the terminal's scroll region until the end; on wine's console, which
    # has no print window, they scroll the whole screen, as DOS's do.
    unchanged = {SAVE_NAME: SAVE}
    if wine:
        refused_from_last_row = write_refused_through_dos_from_last_row(25, 5)
    else:
        refused_from_last_row = printed_from_last_row(25, ["    " + LEVEL_WAS, "", "", WRITE_REFUSED])
    out.append(Case("write_refused_80x25_column_70", 80, 25, (5, 70), patch, *write_refused_after_column_70(25, 5),
                    status=255, redirect="</dev/null", save_file=True, read_only=True, files=unchanged))
    out.append(Case("write_refused_80x25_last_row", 80, 25, (25, 5), patch, *refused_from_last_row,
                    status=255, redirect="</dev/null", save_file=True, read_only=True, files=unchanged))
    if not wine:
        # Regression: on a terminal taller than 255 rows with the cursor low, the rows that
        # scrolled off the top of the print window vanished, and tmux put them into its
        # history out of order.
        out.append(Case("patch_80x300_after_297_lines", 80, 300, (1, 1), patch, {}, None, save_file=True,
                        files=patched_file, before="seq 1 297",
                        history=[str(i) for i in range(1, 298)] + [text or "" for text in patch_lines(69)]))
    return out


def case_script(case, program, folder):
    draw = "".join(f"\\033[{r};1H{marker(r)}" for r in range(1, case.rows + 1) if case.history is None)
    row, column = case.cursor
    prefix = obeying_file_modes() if case.read_only else []
    command = shlex.join([*prefix, *emulator(), program, *case.args])
    return f"""cd {shlex.quote(folder)}
stty -a >stty-before.txt
printf '\\033[H\\033[2J{draw}\\033[{row};{column}H'
{case.before}
{command} {case.redirect}
{SCRIPT_END}"""


# The pane's title, which the case's script sets once the program has ended: tmux handles
# the terminal's bytes in order, so once the title shows, the program's output is on the
# pane too. Setting it draws nothing.
ENDED_TITLE = "tierfix-ended"
ENDED = f"printf '\\033]2;{ENDED_TITLE}\\033\\\\'"
# How a case's script ends once the program has: its status and the terminal's settings
# recorded, the title set, and the pane kept until the case has read it.
SCRIPT_END = f"""echo $? >status.txt
stty -a >stty-after.txt
{ENDED}
touch done
exec sleep 600
"""


def holders(tty):
    """The processes that have the terminal `tty` open."""
    found = set()
    for proc in os.listdir("/proc"):
        if not proc.isdigit():
            continue
        try:
            if any(os.readlink(f"/proc/{proc}/fd/{fd}") == tty for fd in os.listdir(f"/proc/{proc}/fd")):
                found.add(int(proc))
        except OSError:
            continue
    return found


def ended_on_pane(tmux, session):
    """Whether the program's output is all on the pane: the case's script has set the
    title after the program's end, and no process but the pane's own shell still has the
    terminal open (wine's console, drawing on it, may outlive the program)."""
    shown = tmux.show(session, "#{pane_title}|#{pane_tty}|#{pane_pid}")
    title, tty, shell = shown.rsplit("|", 2)
    return title == ENDED_TITLE and holders(tty) <= {int(shell)}


def capture(tmux, session):
    """The pane's rows and cursor, read until two reads in a row agree."""
    def read():
        rows = tmux.rows(session)
        cursor = tmux.show(session, "#{cursor_x},#{cursor_y},#{cursor_flag},#{scroll_region_upper},"
                                    "#{scroll_region_lower}")
        return rows, cursor
    return steady(read)


def run_case(tmux, case, program, base, script=case_script, not_started=None):
    """Runs `case` in a session of its own; `script` gives the shell script that runs it (it
    ends as case_script does). `not_started(status)`, when given, tells a run that the
    machinery under the program failed to start (wine.py's failed_to_start): such a run is
    made again, in a folder of its own, up to START_ATTEMPTS times in all."""
    problems, status = run_case_once(tmux, case, program, base, script, case.name)
    for attempt in range(2, START_ATTEMPTS + 1):
        if not problems or not_started is None or status is None or not not_started(status):
            break
        problems, status = run_case_once(tmux, case, program, base, script, f"{case.name}-again-{attempt}")
    return problems



def run_case_once(tmux, case, program, base, script, name):
    """One run of `case` in the folder and session `name`: its problems, and the program's
    exit status (None when it did not end)."""
    folder = os.path.join(base, name)
    os.mkdir(folder)
    if case.save_file:
        path = os.path.join(folder, SAVE_NAME)
        with open(path, "wb") as f:
            f.write(SAVE)
        if case.read_only:
            os.chmod(path, 0o444)
    with open(os.path.join(folder, "case.sh"), "w") as f:
        f.write(script(case, program, folder))
    session = name
    tmux.new_session(session, case.columns, case.rows, os.path.join(folder, "case.sh"))
    problems = []
    try:
        if not wait_until(lambda: os.path.exists(os.path.join(folder, "done"))):
            rows, _ = capture(tmux, session)
            return [f"did not finish within {LIMIT:g} s; pane:\n" + "\n".join(rows)], None
        if not wait_until(lambda: ended_on_pane(tmux, session)):
            problems.append(f"the pane was still drawn on {LIMIT:g} s after the program's end")
        rows, cursor = capture(tmux, session)
        if case.history is not None:
            whole = [line.rstrip() for line in tmux.run("capture-pane", "-p", "-S", "-", "-t", session).stdout.split("\n")]
            n = len(case.history)
            if not any(whole[i:i + n] == case.history for i in range(len(whole) - n + 1)):
                problems.append("the history and the screen do not hold the lines in order:\n" + "\n".join(whole))
    finally:
        tmux.run("kill-session", "-t", session, check=False)

    shown = {r + 1: text.rstrip() for r, text in enumerate(rows[:case.rows])}
    problems += screen_problems(case.screen, shown)
    x, y, visible, upper, lower = cursor.split(",")
    if visible != "1":
        problems.append("cursor hidden at the end")
    if (int(upper), int(lower)) != (0, case.rows - 1):
        problems.append(f"scroll region rows {int(upper) + 1} to {int(lower) + 1} left at the end")
    if case.final_cursor is not None and (int(y) + 1, int(x) + 1) != case.final_cursor:
        problems.append(f"cursor at {(int(y) + 1, int(x) + 1)}, expected {case.final_cursor}")
    with open(os.path.join(folder, "status.txt")) as f:
        status = int(f.read())
    if status != case.status:
        problems.append(f"exit status {status}, expected {case.status}")
    with open(os.path.join(folder, "stty-before.txt")) as f:
        before = f.read()
    with open(os.path.join(folder, "stty-after.txt")) as f:
        after = f.read()
    if before != after:
        problems.append(f"terminal settings changed:\n{before}\n{after}")
    for name, expected in case.files.items():
        with open(os.path.join(folder, name), "rb") as f:
            got = f.read()
        if got != expected:
            problems.append(f"{name}: {got!r}, expected {expected!r}")
    if problems:
        problems.append("pane:\n" + "\n".join(rows))
    return problems, status


# The answers a terminal of the VT100 family gives to the cursor-position question (the
# cursor on row 5, column 1) and to the device-attributes question.
POSITION_QUESTION, POSITION_ANSWER = b"\x1b[6n", b"\x1b[5;1R"
ATTRIBUTES_QUESTION, ATTRIBUTES_ANSWER = b"\x1b[c", b"\x1b[?1;2c"
QUESTIONS = re.escape(POSITION_QUESTION + ATTRIBUTES_QUESTION)
ANSWERS = {"position": (POSITION_QUESTION, POSITION_ANSWER), "attributes": (ATTRIBUTES_QUESTION, ATTRIBUTES_ANSWER)}
# Both answers as a slow link brings them: in pieces, each read on its own, cut inside each
# answer.
ANSWER_PIECES = ((b"\x1b[5;", 0.0), (b"1R\x1b[?1;", 0.1), (b"2c", 0.2))
# An answer as late as over a slow remote link: past a wait made for a local terminal (a fifth
# of a second), well within the program's.
LATE_SECONDS = 0.8
# Long enough, once the prompt shows, for a late answer to have ended the wait had it been read as a key.
KEY_AFTER_SECONDS = LATE_SECONDS + 1.0
# A key on its way when the prompt shows arrives within the program's pause before its flush
# (80 ms), but after a pause of a few microseconds.
KEY_ON_ITS_WAY_SECONDS = 0.02
# A terminal that answers only the cursor question is waited on no longer than this after it
# (half a second, and the run; a wait of 3 s for the second answer is a fault).
SECOND_ANSWER_SECONDS = 2.5


def waiting_in_poll(pid):
    """Whether the program waits for input in poll (as on a non-blocking terminal)."""
    return any(in_call(pid, name, "S") is not None for name in ("poll", "ppoll"))


def sent(*items):
    """What the terminal sends: each item (what, delay) is an answer's name, sent `delay`
    seconds after its question is asked, or bytes (typed keys), sent `delay` seconds after the
    first question. Items due at the same time go in the order given."""
    return tuple(items)


def answered(names, delay=0.0):
    return sent(*((name, delay) for name in names))


# How long the shell reads the terminal while the program is stopped: longer than the answers
# of the stop cases take to come.
SHELL_READS_SECONDS = 6.0


def under_job_control(command, env, folder):
    """In the forked child that holds the terminal: a job-control shell's part. The program
    runs as a job of its own in the foreground; while it is stopped the shell has the
    terminal and reads it for SHELL_READS_SECONDS, then continues the job in the foreground
    ("fg"). What it read goes to the file shell-read; its status is the job's."""
    try:
        shell_part(command, env, folder)
    finally:
        os._exit(127)  # never back into the test, whose clean-up would run twice


def shell_part(command, env, folder):
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    job = os.fork()
    if job == 0:
        try:
            os.setpgid(0, 0)
            os.tcsetpgrp(0, os.getpgrp())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.execve(command[0], command, env)
        finally:
            os._exit(127)
    try:
        os.setpgid(job, job)
    except OSError:
        pass  # the job has set it itself
    read = b""
    while True:
        _, status = os.waitpid(job, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
        os.tcsetpgrp(0, os.getpgrp())
        modes = termios.tcgetattr(0)
        quiet = termios.tcgetattr(0)
        quiet[3] &= ~(termios.ICANON | termios.ECHO)
        quiet[6][termios.VMIN] = 0
        quiet[6][termios.VTIME] = 0
        termios.tcsetattr(0, termios.TCSANOW, quiet)
        end = time.monotonic() + SHELL_READS_SECONDS
        while (left := end - time.monotonic()) > 0:
            if select.select([0], [], [], left)[0]:
                read += os.read(0, 4096)
        termios.tcsetattr(0, termios.TCSANOW, modes)
        os.tcsetpgrp(0, job)
        os.killpg(job, signal.SIGCONT)
    with open(os.path.join(folder, "shell-read"), "wb") as f:
        f.write(read)
    code = os.waitstatus_to_exitcode(status)
    os._exit(code if code >= 0 else 128 - code)


TERMINAL_SAVE = "ROVAKE01.GAM"
SAVE_LEVEL_OFFSET = 102


def pty_terminal_case(program, args=(), answers=(), rows=25, key=False, folder=None, nonblocking=False,
                      output_write_only=False, term_after=None, env=None, key_at_prompt=None, stop_after=None,
                      save_on_terminal=False):
    """The program on a pseudo-terminal of this test's own, which sends `answers` (see sent).
    With `key`, a key is typed once the key prompt has shown for KEY_AFTER_SECONDS. With
    `nonblocking`, the terminal's open file is left O_NONBLOCK, as an earlier program may
    leave it; with `output_write_only`, standard output is the terminal opened for writing
    alone (`>/dev/tty`); `term_after` seconds after the first question, SIGTERM is sent; `env`
    holds more environment entries; `key_at_prompt` is typed KEY_ON_ITS_WAY_SECONDS after the
    prompt shows, as a key already on its way; `stop_after` seconds after the first question,
    Ctrl-Z is typed, with the program a job of under_job_control; with `save_on_terminal`, the
    save's name TERMINAL_SAVE is the terminal itself, where the program's moves are made to
    succeed (a terminal has no position). Gives
    a dict: the output, the exit status, whether the terminal's settings (and its file
    status flags) are as before, the bytes left in its input for the next program, whether
    the program still waited when the key was typed, the seconds from the position answer
    to the end, and from the start to the end."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
    if nonblocking:
        fcntl.fcntl(slave, fcntl.F_SETFL, fcntl.fcntl(slave, fcntl.F_GETFL) | os.O_NONBLOCK)
    before = termios.tcgetattr(slave), fcntl.fcntl(slave, fcntl.F_GETFL)
    pid = os.fork()
    if pid == 0:
        if folder is not None:
            os.chdir(folder)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        if output_write_only:
            os.dup2(os.open(os.ttyname(slave), os.O_WRONLY), 1)
        command = [*emulator(), program, *args]
        if save_on_terminal:
            os.symlink(os.ttyname(slave), TERMINAL_SAVE)
            command = [shutil.which("strace"), "-qq", "-o", "/dev/null", "-P", os.ttyname(slave), "-e", "trace=lseek",
                       "-e", f"inject=lseek:retval={SAVE_LEVEL_OFFSET}", *command]
        environment = {**os.environ, "TERM": "xterm", **(env or {})}
        if stop_after is not None:
            under_job_control(command, environment, folder)
        os.execve(command[0], command, environment)
    started = time.monotonic()
    output = b""
    due = []  # (time, order, bytes)
    asked = set()  # where questions were found in the output
    first_asked = None
    position_answered = None
    prompt_seen = None
    waited = None
    ended = None
    deadline = time.monotonic() + LIMIT
    while ended is None and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                output += os.read(master, 4096)
            except OSError:
                pass
        now = time.monotonic()
        for order, (what, delay) in enumerate(answers):
            if isinstance(what, bytes):
                continue  # scheduled with the first question, below
            question, answer = ANSWERS[what]
            at = output.find(question)
            while at >= 0:
                if (what, at) not in asked:
                    asked.add((what, at))
                    due.append((now + delay, order, answer))
                at = output.find(question, at + 1)
        if first_asked is None and output.find(POSITION_QUESTION) >= 0:
            first_asked = now
            for order, (what, delay) in enumerate(answers):
                if isinstance(what, bytes):
                    due.append((now + delay, order, what))
        due.sort()
        while due and due[0][0] <= now:
            _, _, data = due.pop(0)
            os.write(master, data)
            if data == POSITION_ANSWER and position_answered is None:
                position_answered = now
        if term_after is not None and first_asked is not None and now - first_asked >= term_after:
            os.kill(pid, signal.SIGTERM)
            term_after = None
        if stop_after is not None and first_asked is not None and now - first_asked >= stop_after:
            os.write(master, b"\x1a")
            stop_after = None
        if key and prompt_seen is None and KEY_PROMPT.encode() in output:
            prompt_seen = now
            if key_at_prompt is not None:
                due.append((now + KEY_ON_ITS_WAY_SECONDS, len(answers), key_at_prompt))
        # The key once the prompt has shown that long, and only once the program reads it, past
        # its flush of typed-ahead keys: it still waits then. One that has ended never gets it.
        if (prompt_seen is not None and waited is None and now - prompt_seen >= KEY_AFTER_SECONDS
                and (blocked_reading(pid) or waiting_in_poll(pid))):
            waited = True
            os.write(master, b"k")
        done, wait_status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            ended = wait_status
    end = time.monotonic()
    if ended is None:
        os.kill(pid, 9)
        _, ended = os.waitpid(pid, 0)
    # What the program wrote just before it ended.
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    # The terminal answers whether or not the program still waits.
    for when, _, data in sorted(due):
        time.sleep(max(0.0, when - time.monotonic()))
        os.write(master, data)
    same = (termios.tcgetattr(slave), fcntl.fcntl(slave, fcntl.F_GETFL)) == before
    # What the next program would read: raw, so that a line not ended counts too.
    raw = termios.tcgetattr(slave)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6][termios.VMIN] = 0
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(slave, termios.TCSANOW, raw)
    fcntl.fcntl(slave, fcntl.F_SETFL, fcntl.fcntl(slave, fcntl.F_GETFL) & ~os.O_NONBLOCK)
    left = b""
    while True:
        chunk = os.read(slave, 4096)
        if not chunk:
            break
        left += chunk
    os.close(slave)
    os.close(master)
    return dict(output=output, status=os.waitstatus_to_exitcode(ended), same=same, left=left, waited=waited,
                after_position=None if position_answered is None else end - position_answered,
                seconds=end - started)


# The terminal's line discipline turns each line feed into CR LF.
PLAIN_USAGE = re.escape(USAGE_BYTES.replace(b"\n", b"\r\n"))
PLAIN_REPORT = (rb"\r\r\n" + report("Overflow").pattern.encode() + rb"\r\r\n\r\r\n" +
                KEY_PROMPT.encode() + rb"\r\r\n")
# A NO87 value longer than the buffer in which the lines are gathered.
LONG_NO87 = "".join(str(i % 10) for i in range(300))
# Keys pasted while the answers are awaited: more than a small read buffer holds.
PASTE = bytes(b"abcdefghijklmnopqrstuvwxyz"[i % 26] for i in range(2000))


# Terminal types of this test's own, compiled into a terminfo folder: one whose entry has no
# cursor-position question (u7), one whose entry has it, and that one in the newer format.
TERMINFO_SOURCE = """\
tierfix-silent|a terminal type that never answers, cols#80, lines#24, clear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,
tierfix-asking|a terminal type that answers, u6=\\E[%i%d;%dR, u7=\\E[6n, u8=\\E[?%[;0123456789]c, u9=\\E[c,
    use=tierfix-silent,
tierfix-wide|the same in the format of 32-bit numbers, pairs#65536, use=tierfix-asking,
"""
# A terminal of a type that is not asked costs no wait: the run ends within this bound, far
# below the wait for answers (20 s).
UNASKED_TYPE_SECONDS = 5.0


def compiled_terminfo(folder):
    """A terminfo folder in `folder` holding the entries of TERMINFO_SOURCE."""
    source = os.path.join(folder, "types.src")
    with open(source, "w") as f:
        f.write(TERMINFO_SOURCE)
    terminfo = os.path.join(folder, "terminfo")
    subprocess.run(["tic", "-x", "-o", terminfo, source], check=True, capture_output=True)
    return terminfo


def pty_terminal_problems(program):
    """Terminals that answer late, or not at all: no answer is ever left for the next
    program or read as a key; one that does not say where its cursor is gets plain lines;
    keys typed during the wait are left for the next program, in order."""
    problems = []
    drawn_patch = rb".*\x1b\[\d+;1H.*Ready\..*"
    both = ("position", "attributes")
    patch = ("ROVAKE00.GAM", "5")
    overflow = ("ROVAKE00.GAM", "40000")
    key_prompt = QUESTIONS + rb".*" + re.escape(KEY_PROMPT.encode()) + rb".*"
    # (name, arguments, what the terminal sends, rows, a key for the prompt, the save file in
    # the folder, the output expected, the exit status, the input left, more options)
    table = [
        ("silent_usage", (), (), 25, False, False, QUESTIONS + PLAIN_USAGE, 0, b"", {}),
        ("silent_report", overflow, (), 25, True, False, QUESTIONS + PLAIN_REPORT, 255, b"", {}),
        # Regression: an answer after 200 ms was left for the shell, or taken as the key.
        ("late_patch", patch, answered(both, LATE_SECONDS), 25, False, True, QUESTIONS + drawn_patch, 0, b"", {}),
        ("late_report", overflow, answered(both, LATE_SECONDS), 25, True, False, key_prompt, 255, b"", {}),
        # Regression: over a link with a round trip of 5 s and 10 s (2.5 s and 5 s each way) the
        # answers came after the wait had ended, for the shell or as the key.
        *((f"round_trip_{delay:g}s_{name}", args, answered(both, delay), 25, key, save, expected, status, b"", {})
          for delay in (5.0, 10.0)
          for name, args, key, save, expected, status in (("patch", patch, False, True, QUESTIONS + drawn_patch, 0),
                                                           ("report", overflow, True, False, key_prompt, 255))),
        # Regression: ended by SIGTERM while the answers were on their way, the program left
        # them for the shell.
        ("terminated_during_wait", patch, answered(both, 5.0), 25, False, False, QUESTIONS, -signal.SIGTERM, b"",
         {"term_after": 1.0}),
        # Stopped by Ctrl-Z while the answers are on their way: the stop waits for them, and the
        # shell reads none. After "fg" the program asks again: the shell has moved the cursor.
        ("stopped_during_wait", patch, answered(both, 5.0), 25, False, True, QUESTIONS * 2 + drawn_patch, 0, b"",
         {"stop_after": 1.0}),
        # A terminal that does not say where its cursor is ends the wait with its attributes.
        ("attributes_alone", (), answered(("attributes",)), 25, False, False, QUESTIONS + PLAIN_USAGE, 0, b"", {}),
        # One that does not know the second question is drawn on all the same, and soon.
        ("position_alone", patch, answered(("position",)), 25, False, True, QUESTIONS + drawn_patch, 0, b"", {}),
        # The second answer well behind the first is still taken.
        ("attributes_late_behind_position", patch, sent(("position", 0.0), ("attributes", 0.3)), 25, False, True,
         QUESTIONS + drawn_patch, 0, b"", {}),
        # Keys typed during the wait: between the answers, in the same read right behind them,
        # a paste larger than a small buffer ahead of them; all left for the shell, in order.
        ("key_between_answers", patch, sent(("position", 0.0), (b"k", 0.1), ("attributes", 0.2)), 25, False, True,
         QUESTIONS + drawn_patch, 0, b"k", {}),
        ("key_behind_answers", patch, sent((POSITION_ANSWER + ATTRIBUTES_ANSWER + b"k", 0.0)), 25, False, True,
         QUESTIONS + drawn_patch, 0, b"k", {}),
        ("paste_ahead_of_answers", patch, sent((PASTE, 0.0), ("position", 0.2), ("attributes", 0.2)), 25, False,
         True, QUESTIONS + drawn_patch, 0, PASTE, {}),
        # Standard output opened for writing alone (`>/dev/tty`): the answers are read all the same.
        ("output_write_only", patch, answered(both), 25, False, True, QUESTIONS + drawn_patch, 0, b"",
         {"output_write_only": True}),
        # A key on its way as the prompt shows is thrown away with the keys typed ahead.
        ("key_on_its_way_at_the_prompt", overflow, answered(both), 25, True, False, key_prompt, 255, b"",
         {"key_at_prompt": b"x"}),
        # Regression: on a terminal left non-blocking the key wait ended at once.
        ("nonblocking_report", overflow, answered(both), 25, True, False, key_prompt, 255, b"",
         {"nonblocking": True}),
        ("nonblocking_patch", patch, answered(both, LATE_SECONDS), 25, False, True, QUESTIONS + drawn_patch, 0, b"",
         {"nonblocking": True}),
        # The NO87 value, longer than the buffer that gathers lines, comes whole before the questions.
        ("long_no87_value", patch, answered(both), 25, False, True,
         LONG_NO87.encode() + rb"\r\r\n" + QUESTIONS + drawn_patch, 0, b"", {"env": {"NO87": LONG_NO87}}),
        ("answers_in_pieces", patch, ANSWER_PIECES, 25, False, True, QUESTIONS + drawn_patch, 0, b"", {}),
        # Regression (a mutant): the save's name is a terminal, read as any device: each read
        # waits for input, also where the terminal was left non-blocking. The level word is
        # "ab" (25185), read back as the line end and "c" (25354).
        ("save_on_terminal", (TERMINAL_SAVE, "5"), sent(("position", 0.0), ("attributes", 0.0), (b"ab\n", 0.5),
                                                       (b"cd\n", 1.0)), 25, False, False,
         QUESTIONS + rb".*Level was    :  25185 .*Level is now :  25354 .*Ready\..*", 0, b"d\n",
         {"save_on_terminal": True, "nonblocking": True}),
        # Two rows leave no print window of two rows: plain lines.
        ("two_rows", (), answered(both), 2, False, False, PLAIN_USAGE, 0, b"", {}),
    ]
    terminfo_folder = tempfile.TemporaryDirectory(prefix="tierfix-terminfo-")
    terminfo = compiled_terminfo(terminfo_folder.name)
    table += [
        # A type whose terminfo entry has no cursor question is not asked: a terminal that
        # answers nothing costs no wait. One whose entry has it is asked and drawn on.
        ("unasked_type", (), (), 25, False, False, PLAIN_USAGE, 0, b"",
         {"env": {"TERM": "tierfix-silent", "TERMINFO": terminfo}}),
        ("unasked_type_in_terminfo_dirs", (), (), 25, False, False, PLAIN_USAGE, 0, b"",
         {"env": {"TERM": "tierfix-silent", "TERMINFO_DIRS": f"/nowhere::{terminfo}"}}),
        ("asked_type", patch, answered(both), 25, False, True, QUESTIONS + drawn_patch, 0, b"",
         {"env": {"TERM": "tierfix-asking", "TERMINFO": terminfo}}),
        ("asked_type_of_wide_numbers", patch, answered(both), 25, False, True, QUESTIONS + drawn_patch, 0, b"",
         {"env": {"TERM": "tierfix-wide", "TERMINFO": terminfo}}),
    ]
    for name, args, answers, rows, key, save, expected, status, left, options in table:
        with tempfile.TemporaryDirectory(prefix="tierfix-pty-") as folder:
            if save:
                with open(os.path.join(folder, SAVE_NAME), "wb") as f:
                    f.write(SAVE)
            got = pty_terminal_case(program, args, answers, rows, key, folder, **options)
            if os.path.exists(os.path.join(folder, "shell-read")):
                with open(os.path.join(folder, "shell-read"), "rb") as f:
                    got["shell_read"] = f.read()
            if save:
                with open(os.path.join(folder, SAVE_NAME), "rb") as f:
                    if f.read() != patched(SAVE, 5):
                        problems.append(f"{name}: the save file was not patched")
        if not got["same"]:
            problems.append(f"{name}: terminal settings or file status flags changed")
        if not re.fullmatch(expected, got["output"], re.DOTALL):
            problems.append(f"{name}: output {got['output']!r}, expected {expected!r}")
        if got.get("shell_read"):
            problems.append(f"{name}: the shell read {got['shell_read']!r} while the program was stopped")
        if got["status"] != status:
            problems.append(f"{name}: exit status {got['status']}, expected {status}")
        if got["left"] != left:
            problems.append(f"{name}: {got['left']!r} left in the terminal's input, expected {left!r}")
        if key and not got["waited"]:
            problems.append(f"{name}: the key wait ended before a key was typed")
        if name.startswith("unasked_type") and got["seconds"] > UNASKED_TYPE_SECONDS:
            problems.append(f"{name}: ended {got['seconds']:.1f} s after the start")
        if name == "position_alone" and got["after_position"] > SECOND_ANSWER_SECONDS:
            problems.append(f"{name}: ended {got['after_position']:.1f} s after the position answer")
    terminfo_folder.cleanup()
    return problems


def run_screen_cases(cases, program, base, tally, script=case_script, not_started=None) -> None:
    """Runs the screen cases in a tmux server of their own, each reported in `tally`."""
    with serving() as tmux:
        for case in cases:
            tally.add(case.name, run_case(tmux, case, program, base, script, not_started))


def main():
    program = program_argument("python3 -m tests.screen.linux path/to/tierfix", ["tmux"], missing_status=1)
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-tmux-") as base:
        run_screen_cases(cases(), program, base, tally)
    tally.add("pty_terminals", pty_terminal_problems(program))
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
