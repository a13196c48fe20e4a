# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The Linux program ended or stopped by a signal while it draws on a real terminal (tmux).

Each run is held in the write of the save file (strace, attached to the program alone so
that the shell's job control sees the program itself, delays the write) while "Level was"
shows, with the scroll region set and the cursor hidden, until a signal has come and waits
for the program (then strace lets the write go on). The signal: Ctrl-\\ typed,
SIGTERM or SIGHUP sent, or Ctrl-Z typed and the job brought back with `fg`. Afterwards, and
while the job is stopped, the terminal must be as the shell had it: the same settings
(`stty -a`), the whole screen as the scroll region, a visible cursor; a signal that ends the
program gives the shell the usual status; after `fg` the remaining lines follow the shell's
text. The save file holds its old bytes or the new level word. One run is stopped at the
key prompt instead (where Ctrl-Z is a key, so by SIGTSTP sent) and brought back with `fg`,
once below lines of the shell that must stay as they are. One run, stopped and sent on with
`bg`, ends while the shell has a scroll region and a hidden cursor of its own, which it must
keep. One, stopped at the key prompt and sent on with `bg`, must leave the settings that the
shell then makes as they are. One run starts in the background with `stty tostop`: its first
write stops it, and after `fg` its whole output follows.

Usage: python3 -m tests.signals.linux path/to/tierfix
Prints SKIP and ends with status 0 when tmux or strace is not installed; leaves out the runs
held in a write where strace may not attach to a process that is not its child.
"""

import os
import pathlib
import shlex
import signal
import subprocess
import sys

from tests.harness.results import program_argument
from tests.harness.tmux import Session, run_sessions
from tests.harness.waiting import LIMIT, in_call, wait_until
from tests.key_prompt.linux import PROMPT, end_problems, press, wait_for_key_wait
from tests.screen.screens import LEVEL_WAS, SAVE, SAVE_NAME, patched

# The write is held until release() lets it go on, or at most this long.
WRITE_DELAY_US = int(LIMIT * 1_000_000)
PATCH_LINES = ["Level is now :  5", " 5", "", "Ready."]
# The write of the level word: at the position it gives.
SAVE_WRITE = "pwrite64"


def held_in_write(folder, args, program, prefix=()):
    """The shell command: the program, started once strace is attached to it."""
    run = shlex.join([*prefix, program, *args])
    return f"sh -c 'echo $$ >pid; until [ -e traced ]; do sleep 0.01; done; exec {run}'"


# Where SIGTTIN and SIGTTOU are left at their default for the program (with_terminal_stops.py).
WITH_TERMINAL_STOPS = (sys.executable, str(pathlib.Path(__file__).with_name("with_terminal_stops.py")))


def held_in_write_with_terminal_stops(folder, args, program):
    return held_in_write(folder, args, program, WITH_TERMINAL_STOPS)


def stoppable(start, resume="fg"):
    """The program, started by `start`, as a job that Ctrl-Z can stop; the shell records the
    terminal's settings while it is stopped and continues it with `resume` once the file
    "resume" exists."""
    return lambda folder, args, program: f"""set -m
{start(folder, args, program)}
stty -a >stty-stopped.txt
touch stopped
until [ -e resume ]; do sleep 0.02; done
{resume}"""


def attach(session, calls=SAVE_WRITE, on_save=True):
    """Holds the program's `calls` on the save file (its write), or with `on_save` false
    injects `calls` (an injection of strace) into its writes, counted from its first; gives
    the program's pid, or None."""
    if not wait_until(lambda: session.exists("pid") and session.read("pid").strip()):
        return None
    pid = int(session.read("pid"))
    if on_save:
        what = on_the_save(session, calls)
    else:
        what = ["-e", "trace=write", "-e", "inject=" + calls]
    if trace(session, pid, what):
        return None
    open(os.path.join(session.folder, "traced"), "w").close()
    return pid


def hold(session, pid, calls):
    """Holds the program's `calls` on the save file from now on, as attach does; gives the
    problems."""
    return trace(session, pid, on_the_save(session, calls))


def on_the_save(session, calls):
    """strace's options that hold the program's `calls` on the save file."""
    return ["-P", os.path.join(session.folder, SAVE_NAME), "-e", f"inject={calls}:delay_enter={WRITE_DELAY_US}"]


def trace(session, pid, what):
    """Attaches strace with the options `what` to the program; gives the problems once it
    traces it."""
    session.strace = subprocess.Popen(["strace", "-qq", "-o", "/dev/null", "-p", str(pid), *what])

    def traced():
        with open(f"/proc/{pid}/status") as f:
            return any(line.split() == ["TracerPid:", str(session.strace.pid)] for line in f)
    return [] if wait_until(traced) else ["strace could not attach to the program"]


def held(pid, path, call=SAVE_WRITE):
    """Whether the process is stopped by its tracer in the call `call` on the file `path`."""
    arguments = in_call(pid, call, "t")
    try:
        return arguments is not None and os.readlink(f"/proc/{pid}/fd/{arguments[0]}") == path
    except OSError:
        return False


def pending(pid, number):
    """Whether the signal `number` waits to be delivered to the process."""
    try:
        with open(f"/proc/{pid}/status") as f:
            masks = [int(line.split()[1], 16) for line in f if line.startswith(("SigPnd:", "ShdPnd:"))]
    except OSError:
        return False
    return any(mask >> (number - 1) & 1 for mask in masks)


def release(session, pid, number):
    """Lets the held write go on once the signal `number` (None: at once) waits for the
    program: strace leaves the program. Gives the problems."""
    if number is not None and not wait_until(lambda: pending(pid, number)):
        return [f"signal {number} did not reach the program"]
    session.strace.send_signal(signal.SIGINT)
    session.strace.wait(LIMIT)
    return []


def rows(session):
    return [row.rstrip() for row in session.rows()]


def until_level_shown(session, calls=SAVE_WRITE):
    session.start()
    pid = attach(session, calls)
    if pid is None:
        return None, ["strace could not attach to the program"]
    if not wait_until(lambda: LEVEL_WAS in rows(session)):
        return None, ["no stored level shown; pane:", *session.rows()]
    if not wait_until(lambda: held(pid, os.path.join(session.folder, SAVE_NAME))):
        return None, ["the write of the save file was not held back"]
    return pid, []


def file_problems(session):
    if session.read(SAVE_NAME) not in (SAVE, patched(SAVE, 5)):
        return ["the save file holds neither its old bytes nor the new level word"]
    return []


def ended_by(send):
    def run(session):
        pid, problems = until_level_shown(session)
        if problems:
            return problems
        number = send(session, pid)
        return release(session, pid, number) or end_problems(session, 128 + number) or file_problems(session)
    return run


def kill_with(number):
    def send(session, pid):
        os.kill(pid, number)
        return number
    return send


def type_quit(session, pid):
    session.keys("C-\\")
    return signal.SIGQUIT


def given_back_while_stopped(session):
    """Problems of the terminal once the job has stopped; resumes it then."""
    if not wait_until(lambda: session.exists("stopped")):
        return ["the job did not stop; pane:", *session.rows()]
    problems = []
    if session.read("stty-stopped.txt") != session.read("stty-before.txt"):
        problems.append("terminal settings changed while stopped:\n" + session.read("stty-stopped.txt").decode())
    if session.scroll_region() != (0, 24):
        problems.append(f"scroll region {session.scroll_region()} while stopped")
    if not session.cursor()[2]:
        problems.append("cursor hidden while stopped")
    open(os.path.join(session.folder, "resume"), "w").close()
    return problems


def case_stopped_and_resumed(session, shell_line_end="ROVAKE00.GAM 5'"):
    # Ctrl-Z: the terminal is the shell's while the job is stopped; after fg the remaining
    # lines come below the shell's text, at the cursor, whose last line ends with
    # `shell_line_end` (fg shows the job's command).
    pid, problems = until_level_shown(session)
    if problems:
        return problems
    problems = stopped_by_ctrl_z(session, pid)
    return patch_problems(session, problems + remaining_lines_problems(session, shell_line_end))


def remaining_lines_problems(session, shell_line_end):
    """The patch's remaining lines come together once, right below the shell's text."""
    shown = rows(session)
    at = [i for i in range(len(shown)) if shown[i:i + len(PATCH_LINES)] == PATCH_LINES]
    if len(at) != 1:
        return ["the remaining lines are not shown together once"]
    # The shell's text may wrap anywhere (its length follows the program's path), and a
    # row's trailing blank is not kept.
    shell_text = "".join(shown[:at[0]]).replace(" ", "")
    if not shown[at[0] - 1] or not shell_text.endswith(shell_line_end.replace(" ", "")):
        return ["the remaining lines do not follow the shell's text"]
    return []


def case_stopped_then_narrower(session):
    # A terminal made narrower while the job was stopped no longer holds the screen that was
    # drawn: after fg the remaining lines come as plain lines below the shell's text.
    pid, problems = until_level_shown(session)
    if problems:
        return problems
    session.keys("C-z")
    problems = release(session, pid, signal.SIGTSTP)
    if not problems and not wait_until(lambda: session.exists("stopped")):
        problems = ["the job did not stop; pane:", *session.rows()]
    if problems:
        return problems
    session.tmux("resize-window", "-t", session.name, "-x", "60")
    if not wait_until(lambda: session.show("#{pane_width}") == "60"):
        return ["the pane was not made narrower"]
    problems = given_back_while_stopped(session)
    # The settings looked for at the end: as at the start, 60 columns wide.
    before = os.path.join(session.folder, "stty-before.txt")
    with open(before, "rb") as f:
        settings = f.read().replace(b"; columns 80;", b"; columns 60;")
    with open(before, "wb") as f:
        f.write(settings)
    problems += end_problems(session, 0) or file_problems(session)
    # The shell's line for the job wraps at 60 columns.
    problems += remaining_lines_problems(session, "GAM 5'")
    return patch_problems(session, problems)


def ctrl_z(session, pid):
    session.keys("C-z")
    return signal.SIGTSTP


def stopped_by_ctrl_z(session, pid, stop=ctrl_z):
    """Ctrl-Z typed (or `stop` made) while the write is held: the problems of the terminal
    while the job is stopped and of the run's end after it is resumed."""
    problems = release(session, pid, stop(session, pid)) or given_back_while_stopped(session)
    return problems + (end_problems(session, 0) or file_problems(session))


def patch_problems(session, problems):
    """`problems`, and the save file's if it was not patched; with the pane when any."""
    if session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    if problems:
        problems += ["pane:", *session.rows()]
    return problems


def stopped_in_key_wait(session):
    """Starts the run, stops it from elsewhere at its key wait (there Ctrl-Z is a key) and
    sees the terminal given back while stopped; gives the problems, and whether the program
    waits for its key again after fg."""
    session.start()
    problems = wait_for_key_wait(session)
    if problems:
        return problems, False
    os.kill(session.program_pid(), signal.SIGTSTP)
    problems = given_back_while_stopped(session)
    if not wait_until(session.waits_for_key):
        return problems + ["after fg the program does not wait for its key; pane:", *session.rows()], False
    return problems, True


def case_hangup_ignored(session):
    # SIGHUP ignored when the program started (nohup) stays ignored: the run goes on.
    pid, problems = until_level_shown(session)
    if problems:
        return problems
    os.kill(pid, signal.SIGHUP)  # an ignored signal is dropped as it is sent: nothing to wait for
    problems = release(session, pid, None) or end_problems(session, 0)
    if session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    if not problems and "Ready." not in rows(session):
        problems += ["no Ready. line; pane:", *session.rows()]
    return problems


def twice_stoppable(start):
    """As stoppable, but the job is stopped and brought back with fg twice: the shell records
    the terminal's settings while it is stopped each time, and goes on once "resume" exists."""
    return lambda folder, args, program: f"""set -m
{start(folder, args, program)}
stty -a >stty-stopped.txt
touch stopped
until [ -e resume ]; do sleep 0.02; done
rm stopped resume
fg
stty -a >stty-stopped.txt
touch stopped
until [ -e resume ]; do sleep 0.02; done
fg"""


def case_stopped_twice(session, stop=ctrl_z):
    # Ctrl-Z (or `stop`) while the write is held, fg, the same while the sync at the close is
    # held, fg: the terminal is given back both times.
    pid, problems = until_level_shown(session)
    if problems:
        return problems
    problems = release(session, pid, stop(session, pid))
    # While the job is stopped, the sync at the close is held in its turn.
    if not problems and not wait_until(lambda: session.exists("stopped")):
        problems = ["the job did not stop; pane:", *session.rows()]
    problems = problems or hold(session, pid, "fsync")
    if problems:
        return problems
    problems = given_back_while_stopped(session)
    if not wait_until(lambda: not session.exists("stopped")):
        return problems + ["the job was not brought back; pane:", *session.rows()]
    if not wait_until(lambda: "Ready." in rows(session)):
        return problems + ["after fg the program did not go on; pane:", *session.rows()]
    if not wait_until(lambda: held(pid, os.path.join(session.folder, SAVE_NAME), "fsync")):
        return problems + ["the sync of the save file was not held back"]
    # Taken again after fg: drawn on, the last row outside the scroll region, the cursor hidden.
    if session.scroll_region() != (0, 23):
        problems.append(f"scroll region {session.scroll_region()} after fg")
    if session.cursor()[2]:
        problems.append("cursor shown after fg")
    return patch_problems(session, problems + stopped_by_ctrl_z(session, pid, stop))


def case_stopped_in_key_wait(session):
    # While stopped the terminal has its own modes again; after fg the program waits for its
    # key once more.
    problems, waiting = stopped_in_key_wait(session)
    if not waiting:
        return problems
    press(session, "k")
    return problems + end_problems(session, 255)


# How often a case's shell looks at its jobs, 0.05 s apart, for one to stop: for half the
# waiting limit, so that the runner, waiting for the shell's record, sees it first.
SHELL_POLLS = int(LIMIT / 2 / 0.05)

EIGHT_LINES = "for i in 1 2 3 4 5 6 7 8; do echo \"shell line $i\"; done"
SHELL_PROMPT = "shell-prompt$"
# The shell's text behind the program's last line, the program's status kept for the script.
AFTER_FG = f"fg\nstatus=$?\nprintf '%s' '{SHELL_PROMPT}'\n(exit $status)"


def case_stopped_in_key_wait_below_lines(session):
    # Regression: after fg, setting the scroll region again moved the cursor home, so the
    # report's line end and the shell's next text overwrote the shell's first rows.
    problems = case_stopped_in_key_wait(session)
    shown = rows(session)
    if shown[1:9] != [f"shell line {i}" for i in range(1, 9)]:
        problems.append("the shell's earlier lines were overwritten")
    prompt_at = [i for i, row in enumerate(shown) if PROMPT in row]  # fg adds the command
    shell_at = [i for i, row in enumerate(shown) if row == SHELL_PROMPT]
    if len(prompt_at) != 1 or len(shell_at) != 1 or shell_at[0] <= prompt_at[0]:
        problems.append("the shell's text does not come once, below the key prompt")
    elif session.cursor()[:2] != (shell_at[0], len(SHELL_PROMPT)):
        problems.append(f"cursor at {session.cursor()[:2]}, not behind the shell's text on row {shell_at[0]}")
    if problems:
        problems += ["pane:", *session.rows()]
    return problems


def case_stopped_as_the_screen_is_taken(session):
    # The program's second write (the first is the cursor question) sets the scroll region;
    # Ctrl-Z comes while it is held, as by flow control, and stops the program once it is
    # done. Regression: setting the region had moved the cursor home, so the shell's line for
    # the stopped job overwrote the rows above the program's.
    session.start()
    pid = attach(session, f"write:delay_exit={WRITE_DELAY_US}:when=2", on_save=False)
    if pid is None:
        return ["strace could not attach to the program"]
    if not wait_until(lambda: session.scroll_region() != (0, 24)):
        return ["the program did not set a scroll region; pane:", *session.rows()]
    problems = stopped_by_ctrl_z(session, pid)
    shown = rows(session)
    if shown[1:9] != [f"shell line {i}" for i in range(1, 9)]:
        problems.append("the shell's earlier lines were overwritten")
    at = [i for i, row in enumerate(shown) if row == LEVEL_WAS]
    resumed = [i for i, row in enumerate(shown) if row.endswith("ROVAKE00.GAM 5'")]  # fg shows the job
    if len(at) != 1 or len(resumed) != 1 or not 9 <= resumed[0] < at[0]:
        problems.append("the shell's text for the job and the program's lines are not in order below the "
                        "shell's lines")
    if problems:
        problems += ["pane:", *session.rows()]
    return problems


def unheld(folder, args, program):
    return shlex.join([program, *args])


def stopped_then_background(folder, args, program):
    """The program held in its write, stopped by Ctrl-Z and sent on in the background; the
    shell meanwhile has a scroll region (rows 5 to 20) and a hidden cursor of its own, and
    keeps them until the file "checked" exists once the job has ended."""
    return f"""set -m
{held_in_write(folder, args, program)}
stty -a >stty-stopped.txt
touch stopped
until [ -e resume ]; do sleep 0.02; done
printf '\\0337\\033[5;20r\\0338\\033[?25l'
bg
wait
status=$?
touch ended
until [ -e checked ]; do sleep 0.02; done
printf '\\0337\\033[r\\0338\\033[?25h'
(exit $status)"""


def case_ended_in_background(session):
    # Regression: the record of the hidden cursor outlived the stop, so the program's end,
    # in the background, reset the scroll region and showed the cursor of the foreground.
    pid, problems = until_level_shown(session)
    if problems:
        return problems
    session.keys("C-z")
    problems = release(session, pid, signal.SIGTSTP) or given_back_while_stopped(session)
    if not wait_until(lambda: session.exists("ended")):
        return problems + ["the job did not end in the background; pane:", *session.rows()]
    if session.scroll_region() != (4, 19):
        problems.append(f"the foreground's scroll region became {session.scroll_region()}")
    if session.cursor()[2]:
        problems.append("the cursor the foreground had hidden was shown")
    open(os.path.join(session.folder, "checked"), "w").close()
    problems += end_problems(session, 0)
    if session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    if problems:
        problems += ["pane:", *session.rows()]
    return problems


def key_wait_sent_to_background(folder, args, program):
    """The program at its key prompt, as a job with the stops' default actions back (see
    in_background_with_tostop); once stopped, the shell turns echo off, sends the job on
    with `bg`, records its settings once the job's read has stopped it again, turns echo
    on and brings the job back with `fg`."""
    run = shlex.join(["env", "--default-signal=TTIN,TTOU", program, *args])
    return f"""set -m
{run}
stty -a >stty-stopped.txt
touch stopped
until [ -e resume ]; do sleep 0.02; done
stty -echo
stty -a >stty-foreground.txt
bg
for i in $(seq {SHELL_POLLS}); do jobs | grep -q Stopped && break; sleep 0.05; done
jobs >jobs.txt
stty -a >stty-foreground-after.txt
stty echo
fg"""


def case_key_wait_sent_to_background(session):
    # Regression: the read in the background stopped the job through the program's handler,
    # which gave back the modes found at the key wait, over those of the foreground.
    problems, waiting = stopped_in_key_wait(session)
    if not waiting:
        return problems
    if b"Stopped" not in session.read("jobs.txt"):
        problems.append(f"the read in the background did not stop the job: {session.read('jobs.txt')!r}")
    if session.read("stty-foreground-after.txt") != session.read("stty-foreground.txt"):
        problems.append("the job in the background changed the terminal's settings:\n" +
                        session.read("stty-foreground-after.txt").decode())
    press(session, "k")
    return problems + end_problems(session, 255)


def in_background_with_tostop(folder, args, program):
    """The program as a background job while the terminal stops one that writes (`stty
    tostop`); the shell records its jobs and the save once the job has stopped (or after
    half the waiting limit), and brings it to the foreground once the file "resume" exists. tmux
    starts the pane's shell with SIGTTIN and SIGTTOU ignored, which a shell that is not
    interactive passes on to its jobs: the job gets them back as a login shell gives them."""
    run = shlex.join(["env", "--default-signal=TTIN,TTOU", program, *args])
    return f"""set -m
stty tostop
{run} &
for i in $(seq {SHELL_POLLS}); do jobs | grep -q Stopped && break; sleep 0.05; done
jobs >jobs.txt
cp {SAVE_NAME} save-while-stopped
touch stopped
until [ -e resume ]; do sleep 0.02; done
fg
status=$?
stty -tostop
(exit $status)"""


def case_background_with_tostop(session):
    # Regression: the program held SIGTTOU around its writes, which lets a background job
    # write although `stty tostop` asks the kernel to stop it.
    session.start()
    if not wait_until(lambda: session.exists("stopped")):
        return ["the shell did not record the job; pane:", *session.rows()]
    problems = []
    if b"Stopped" not in session.read("jobs.txt"):
        problems.append(f"the job was not stopped by its write: {session.read('jobs.txt')!r}")
    if any("Level" in row for row in rows(session)):
        problems.append("the job wrote from the background")
    if session.read("save-while-stopped") != SAVE:
        problems.append("the save file changed before the job's output could be written")
    open(os.path.join(session.folder, "resume"), "w").close()
    problems += end_problems(session, 0)
    shown = rows(session)
    at = [i for i, row in enumerate(shown) if row == LEVEL_WAS]
    if len(at) != 1 or shown[at[0] + 2:at[0] + 2 + len(PATCH_LINES)] != PATCH_LINES:
        problems.append("after fg the whole output is not shown once")
    if session.read(SAVE_NAME) != patched(SAVE, 5):
        problems.append("the save file was not patched")
    if problems:
        problems += ["pane:", *session.rows()]
    return problems


NO_CORE = "ulimit -c 0"
ON_LAST_ROW = "printf '\\033[25;1H'"

# (name, run, shell commands before the run, how the program is started, whether strace
# holds its write, and where given the save file (see Session): else a patch when held)
CASES = [
    ("ctrl_backslash", ended_by(type_quit), NO_CORE, held_in_write, True),
    ("sigterm", ended_by(kill_with(signal.SIGTERM)), "", held_in_write, True),
    ("sighup", ended_by(kill_with(signal.SIGHUP)), "", held_in_write, True),
    ("ctrl_z_then_fg", case_stopped_and_resumed, "", stoppable(held_in_write), True),
    # The lines after fg reach the terminal's bottom: the print window scrolls there.
    ("ctrl_z_then_fg_from_last_row", case_stopped_and_resumed, ON_LAST_ROW, stoppable(held_in_write), True),
    ("ctrl_z_then_fg_narrower", case_stopped_then_narrower, "", stoppable(held_in_write), True),
    # In the background the program draws no more: plain lines below bg's line for the job.
    ("ctrl_z_then_bg", lambda session: case_stopped_and_resumed(session, "ROVAKE00.GAM 5' &"), "",
     stoppable(held_in_write, "bg\nwait"), True),
    ("ended_in_background", case_ended_in_background, "", stopped_then_background, True),
    ("stopped_in_key_wait", case_stopped_in_key_wait, "", stoppable(unheld), False),
    ("key_wait_sent_to_background", case_key_wait_sent_to_background, "", key_wait_sent_to_background, False),
    ("background_with_tostop", case_background_with_tostop, "", in_background_with_tostop, False, "patch"),
    ("stopped_in_key_wait_below_lines", case_stopped_in_key_wait_below_lines, EIGHT_LINES,
     stoppable(unheld, AFTER_FG), False),
    ("stopped_as_the_screen_is_taken", case_stopped_as_the_screen_is_taken, EIGHT_LINES,
     stoppable(held_in_write), True),
    ("sighup_ignored_at_start", case_hangup_ignored, "trap '' HUP", held_in_write, True),
    ("stopped_twice", case_stopped_twice, "", twice_stoppable(held_in_write), True),
    # The handler of the first stop is put back for its own signal.
    ("stopped_twice_by_sigttin", lambda session: case_stopped_twice(session, kill_with(signal.SIGTTIN)), "",
     twice_stoppable(held_in_write_with_terminal_stops), True),
]


def strace_can_attach():
    """strace attaches to a process that is not its child: as root, or where the kernel's
    Yama module allows it to any user."""
    try:
        scope = int(pathlib.Path("/proc/sys/kernel/yama/ptrace_scope").read_text())
    except (OSError, ValueError):
        scope = 0
    return os.geteuid() == 0 or scope == 0


def main():
    program = program_argument("python3 -m tests.signals.linux path/to/tierfix", ["tmux", "strace"])
    cases = CASES
    if not strace_can_attach():
        print("SKIP the cases held in a write: strace cannot attach here (kernel.yama.ptrace_scope)")
        cases = [case for case in CASES if not case[4]]

    def make_session(base, case):
        name, _, before, start, held = case[:5]
        # None: the level overflows, for a report
        save = case[5] if len(case) > 5 else "patch" if held else None
        session = Session(base, name, program, save=save, before=before,
                          command_for=lambda folder, args: start(folder, args, program))
        session.strace = None
        close = session.close

        def close_all():
            if session.strace is not None:
                session.strace.kill()
                session.strace.wait()
            close()
        session.close = close_all
        return session
    return run_sessions(cases, make_session, "tierfix-signals-")


if __name__ == "__main__":
    sys.exit(main())
