#!/usr/bin/env python3
"""The key prompt after a run-time error, on a real terminal (tmux).

With standard input and standard output both the terminal, a failing run shows the report,
an empty line and "Hit any key to return to system", and waits: a key typed before the
prompt does not end the wait, the next one does (Ctrl-C too, as a plain key). Every case
checks that the terminal settings (`stty -a`) are the same afterwards.

Usage: key_prompt_tmux.py path/to/tierfix
Prints SKIP and ends with status 0 when tmux is not installed.
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROMPT = "Hit any key to return to system"
REPORT = re.compile(r"Overflow in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}")
FAILING_ARGS = ["ROVAKE00.GAM", "40000"]
# Long enough for a waiting program to have ended had the early key counted.
STILL_WAITING_SECONDS = 1.0


class Session:
    """One tmux session that runs a shell script in its own folder."""

    def __init__(self, base, name, program, redirect=""):
        self.folder = os.path.join(base, name)
        os.mkdir(self.folder)
        self.socket = f"tierfix-keys-{os.getpid()}-{name}"
        self.name = name
        self.env = dict(os.environ, TERM="xterm")
        self.env.pop("TMUX", None)
        command = " ".join(shlex.quote(a) for a in [program, *FAILING_ARGS])
        # The program starts only once the file "go" exists, so that keys can be typed first.
        script = f"""cd {shlex.quote(self.folder)}
stty -a >stty-before.txt
printf '\\033[H\\033[2Jstart\\r\\n'
until [ -e go ]; do sleep 0.02; done
{command} {redirect}
echo $? >status.txt
stty -a >stty-after.txt
touch done
exec sleep 600
"""
        path = os.path.join(self.folder, "case.sh")
        with open(path, "w") as f:
            f.write(script)
        self.tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "25",
                  f"bash --norc --noprofile {shlex.quote(path)}")
        if not wait_until(lambda: self.exists("stty-before.txt") and "start" in self.rows()[0], 5):
            raise RuntimeError("the session did not start")

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              capture_output=True, text=True, check=check)

    def rows(self):
        return self.tmux("capture-pane", "-p", "-t", self.name).stdout.split("\n")

    def cursor(self):
        x, y, visible = self.tmux("display", "-p", "-t", self.name,
                                  "#{cursor_x},#{cursor_y},#{cursor_flag}").stdout.strip().split(",")
        return int(y), int(x), visible == "1"

    def keys(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def start(self):
        open(os.path.join(self.folder, "go"), "w").close()

    def exists(self, name):
        return os.path.exists(os.path.join(self.folder, name))

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def program_pid(self):
        """The process the shell runs in the foreground: the program."""
        shell = self.tmux("display", "-p", "-t", self.name, "#{pane_pid}").stdout.strip()
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    def close(self):
        self.tmux("kill-server", check=False)


def wait_until(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def prompt_shown(session):
    return any(row.rstrip() == PROMPT for row in session.rows())


def end_problems(session, status):
    """What is wrong once the program should have ended with `status`."""
    if not wait_until(lambda: session.exists("done"), 5):
        return ["the program did not end; pane:", *session.rows()]
    problems = []
    got = int(session.read("status.txt"))
    if got != status:
        problems.append(f"exit status {got}, expected {status}")
    if session.read("stty-before.txt") != session.read("stty-after.txt"):
        problems.append("terminal settings changed:\n" + session.read("stty-before.txt").decode() +
                        "\n" + session.read("stty-after.txt").decode())
    return problems


def screen_problems(session):
    """The report, an empty line, the prompt, and the cursor at the start of the next row."""
    rows = [row.rstrip() for row in session.rows()]
    at = [i for i, row in enumerate(rows) if REPORT.fullmatch(row)]
    if len(at) != 1:
        return ["the report line is not shown once; pane:", *rows]
    r = at[0]
    problems = []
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


def case_early_key_then_key(session):
    # Typed while the shell waits, before the program runs: it is in the terminal's input
    # when the program starts and must not count as the key.
    session.keys("x")
    time.sleep(0.2)
    session.start()
    if not wait_until(lambda: prompt_shown(session), 5):
        return ["no prompt; pane:", *session.rows()]
    time.sleep(STILL_WAITING_SECONDS)
    if session.exists("done"):
        return ["the key typed before the prompt ended the wait"]
    session.keys("k")
    return end_problems(session, 255) or screen_problems(session)


def case_ctrl_c_is_a_key(session):
    session.start()
    if not wait_until(lambda: prompt_shown(session), 5):
        return ["no prompt; pane:", *session.rows()]
    time.sleep(0.3)
    session.keys("C-c")
    return end_problems(session, 255) or screen_problems(session)


def case_terminated_while_waiting(session):
    session.start()
    if not wait_until(lambda: prompt_shown(session), 5):
        return ["no prompt; pane:", *session.rows()]
    time.sleep(0.5)  # past the short pause: the terminal is in raw mode for the key
    pid = session.program_pid()
    if pid is None:
        return ["the program is not running while the prompt shows"]
    os.kill(pid, signal.SIGTERM)
    return end_problems(session, 128 + signal.SIGTERM)


def case_output_redirected(session):
    session.start()
    problems = end_problems(session, 255)
    output = session.read("out.txt") if session.exists("out.txt") else b""
    if not re.fullmatch(rb"\r\n" + REPORT.pattern.encode() + rb"\r\n", output):
        problems.append(f"standard output {output!r}: the report alone was expected")
    if prompt_shown(session):
        problems.append("the prompt was shown with standard output redirected")
    return problems


CASES = [
    ("early_key_then_key", case_early_key_then_key, ""),
    ("ctrl_c_is_a_key", case_ctrl_c_is_a_key, ""),
    ("terminated_while_waiting", case_terminated_while_waiting, ""),
    ("output_redirected", case_output_redirected, ">out.txt"),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: key_prompt_tmux.py path/to/tierfix")
    program = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed, so the key prompt is not tested on a terminal")
        return 0
    failed = 0
    with tempfile.TemporaryDirectory(prefix="tierfix-keys-") as base:
        for name, run, redirect in CASES:
            session = Session(base, name, program, redirect)
            try:
                problems = run(session)
            finally:
                session.close()
            print(("FAIL " if problems else "ok   ") + name, flush=True)
            for p in problems:
                print("     " + p.replace("\n", "\n     "))
            failed += bool(problems)
    print(f"{failed} failed" if failed else "all passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
