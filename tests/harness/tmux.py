# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The one tmux driver of the tests: a tmux server of their own (Tmux), in which a case's
shell script runs in a pane of the size it asks for and the pane's rows, cursor and terminal
are read back; and a Session, one such script in a server of its own that starts the program
once told to, so that keys can be typed first, with run_sessions running a table of them."""

import contextlib
import os
import shlex
import subprocess
import tempfile

import fcntl
import struct
import termios

from tests.harness.files import obeying_file_modes
from tests.harness.results import Tally
from tests.harness.saves import SAVE, SAVE_NAME
from tests.harness.waiting import blocked_reading, wait_until
from tests.targets.linux import emulator

# A case whose run the machinery under the program failed to start is made this many times
# in all.
START_ATTEMPTS = 3


@contextlib.contextmanager
def serving(name="screen"):
    """A Tmux server for the runs inside the `with`, ended after them."""
    tmux = Tmux(name)
    tmux.start_server()
    try:
        yield tmux
    finally:
        tmux.kill_server()


class Tmux:
    """A tmux server on a socket of its own, with TERM=xterm, outside any tmux that the tests
    themselves run in."""

    def __init__(self, name="screen"):
        self.socket = f"tierfix-{name}-{os.getpid()}"
        self.env = dict(os.environ, TERM="xterm")
        self.env.pop("TMUX", None)

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              capture_output=True, text=True, check=check)

    def start_server(self):
        # A session that lasts the whole run: a server whose last session ends exits, and a
        # new session asked for meanwhile would meet the exiting server.
        self.run("new-session", "-d", "-s", "keep", "-x", "80", "-y", "25", "sleep 3600")

    def kill_server(self):
        self.run("kill-server", check=False)

    def new_session(self, name, columns, rows, script):
        """A session `name` whose pane, `columns` by `rows`, runs the shell script `script`."""
        self.run("new-session", "-d", "-s", name, "-x", str(columns), "-y", str(rows),
                 f"bash --norc --noprofile {shlex.quote(str(script))}")

    def show(self, name, form):
        """tmux's format `form` ("#{cursor_x}", ...) for the pane of session `name`."""
        return self.run("display", "-p", "-t", name, form).stdout.strip()

    def rows(self, name):
        return self.run("capture-pane", "-p", "-t", name).stdout.split("\n")

    def keys(self, name, *keys):
        self.run("send-keys", "-t", name, *keys)


# The arguments of a Session's run: a level outside the 16-bit range, for a report that comes
# before anything is drawn; a patch; and a patch of a save file that can be read, not
# written, so that the stored level is drawn first.
OVERFLOW_ARGS = ["ROVAKE00.GAM", "40000"]
PATCH_ARGS = ["ROVAKE00.GAM", "5"]
WRITE_REFUSED_ARGS = ["ROVAKE00.GAM", "69"]


class Session:
    """One tmux session that runs a shell script in its own folder."""

    wait_seen = True  # waits_for_key sees the program asleep in its read of the key

    def __init__(self, base, name, program, redirect="", save=None, before="", command_for=None):
        """`save`: None (the level overflows), "read_only" (the write is refused) or
        "patch" (a save file that the run patches). `command_for(folder, args)`, when given,
        gives the shell command that runs the program with `args` in place of the program's
        own path."""
        self.folder = os.path.join(base, name)
        os.mkdir(self.folder)
        args = OVERFLOW_ARGS
        if save is not None:
            path = os.path.join(self.folder, SAVE_NAME)
            with open(path, "wb") as f:
                f.write(SAVE)
            args = PATCH_ARGS
        if save == "read_only":
            os.chmod(path, 0o444)
            args = WRITE_REFUSED_ARGS
        self.server = Tmux(f"keys-{name}")
        self.name = name
        if command_for is not None:
            command = command_for(self.folder, args)
        else:
            prefix = obeying_file_modes() if save == "read_only" else []
            command = shlex.join([*prefix, *emulator(), program, *args])
        # The program starts only once the file "go" exists, so that keys can be typed first.
        script = f"""cd {shlex.quote(self.folder)}
stty -a >stty-before.txt
printf '\\033[H\\033[2Jstart\\r\\n'
until [ -e go ]; do sleep 0.02; done
{before}
{command} {redirect}
echo $? >status.txt
stty -a >stty-after.txt
read -r -t 0.2 -n 200 left
echo "[$left]" >left.txt
touch done
exec sleep 600
"""
        path = os.path.join(self.folder, "case.sh")
        with open(path, "w") as f:
            f.write(script)
        self.server.new_session(name, 80, 25, path)
        if not wait_until(lambda: self.exists("stty-before.txt") and "start" in self.rows()[0]):
            raise RuntimeError("the session did not start")

    def tmux(self, *args, check=True):
        return self.server.run(*args, check=check)

    def show(self, form):
        return self.server.show(self.name, form)

    def rows(self):
        return self.server.rows(self.name)

    def cursor(self):
        """The cursor's row and column, 0-based, and whether it shows."""
        x, y, visible = self.show("#{cursor_x},#{cursor_y},#{cursor_flag}").split(",")
        return int(y), int(x), visible == "1"

    def scroll_region(self):
        """The scroll region's first and last row, 0-based."""
        upper, lower = self.show("#{scroll_region_upper},#{scroll_region_lower}").split(",")
        return int(upper), int(lower)

    def waits_for_key(self, pid=None):
        """The program reads its key: the terminal has no line editing and no signal keys,
        which only the key wait sets, and the program sleeps in a read of standard input,
        which comes after the wait's flush of typed-ahead keys."""
        tty = self.show("#{pane_tty}")
        settings = subprocess.run(["stty", "-F", tty, "-a"], capture_output=True, text=True).stdout.split()
        if "-icanon" not in settings or "-isig" not in settings:
            return False
        pid = self.program_pid() if pid is None else pid
        return pid is not None and blocked_reading(pid)

    def input_pending(self):
        """How many bytes the terminal holds that no one has read yet."""
        tty = self.show("#{pane_tty}")
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)

    def keys(self, *keys):
        self.server.keys(self.name, *keys)

    def start(self):
        open(os.path.join(self.folder, "go"), "w").close()

    def exists(self, name):
        return os.path.exists(os.path.join(self.folder, name))

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def program_pid(self):
        """The process the shell runs in the foreground: the program."""
        shell = self.show("#{pane_pid}")
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    def close(self):
        self.server.kill_server()


def run_sessions(cases, make_session, prefix, not_started=None) -> int:
    """Runs each case of a table like CASES in the session that `make_session(base, case)`
    makes in a scratch folder, and prints its result; gives the exit status.
    `not_started(status)`, when given, tells a failed run whose machinery failed to start
    the program (tests/targets/windows/wine.py's failed_to_start): it is made again in a folder of its own, up to
    START_ATTEMPTS times in all."""
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix=prefix) as base:
        for case in cases:
            name, run = case[0], case[1]
            for attempt in range(1, START_ATTEMPTS + 1):
                folder = os.path.join(base, f"attempt-{attempt}")
                os.makedirs(folder, exist_ok=True)
                session = make_session(folder, case)
                try:
                    problems = run(session)
                finally:
                    session.close()
                status = session.read("status.txt").strip() if session.exists("status.txt") else b""
                if not problems or not_started is None or not status.isdigit() or not not_started(int(status)):
                    break
            tally.add(name, problems)
    return tally.status()
