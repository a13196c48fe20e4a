# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Wine for the tests of tierfix.exe: a prefix of the build tree and a wineserver that
lasts the whole test run.

    python3 -m tests.targets.windows.wine start PREFIX    create the prefix when it is missing (or cannot run 32-bit
                            programs where 32-bit wine is installed), start the server, warm up
    python3 -m tests.targets.windows.wine stop PREFIX     stop the server

CTest runs these as the fixture around the Windows tests; a runner works inside running(),
which also starts the server when the runner is started by hand, and then stops it again.

Each wine program's wineserver would inherit the caller's standard error and hold it while
it lingers, so the server is started first with its output on /dev/null, and one warm-up run
lets wine's own services start before a test reads a program's output. As root, the server
(which opens the files for the programs) runs without the capabilities that let root ignore
file modes, so that a read-only file is one for the program too. No DISPLAY: wine stays
headless.

The prefix runs the 64-bit and the 32-bit tierfix.exe: 64-bit wine makes one that runs both
when 32-bit wine (Debian's wine32:i386) is installed. A prefix made before that install
cannot start a 32-bit program ("could not load kernel32.dll, status c0000135"): its
SysWOW64 folder lacks the 32-bit system DLLs. Such a prefix is made again when it lies in a
build tree.
"""

import contextlib
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile

from tests.harness.files import obeying_file_modes
from tests.harness.results import Tally
from tests.harness.waiting import LIMIT, wait_until

BOOT_TIMEOUT = 300  # seconds; creating a prefix takes a few
WINE32_LOADER = pathlib.Path("/usr/lib/wine/wine")  # Debian's wine32
I386 = 0x14C  # a PE image's machine: 32-bit x86


def pe_machine(path: pathlib.Path):
    """The machine field of a PE image's header, or None when the file is none."""
    try:
        data = path.read_bytes()
    except OSError:
        return None
    at = int.from_bytes(data[0x3C:0x40], "little") if len(data) >= 0x40 else 0
    if data[:2] != b"MZ" or data[at:at + 4] != b"PE\0\0":
        return None
    return int.from_bytes(data[at + 4:at + 6], "little")


def windows_path(path) -> str:
    """A Unix path as wine's drive Z: shows it."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


class Wine:
    def __init__(self, prefix):
        self.prefix = pathlib.Path(prefix).resolve()

    def env(self, extra=None) -> dict:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/root"),
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",  # no Mono or Gecko installer
            "LANG": "C.UTF-8",
        }
        env.update(extra or {})
        return env

    def _quiet(self, command, **more):
        return subprocess.run(command, env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, **more)

    def start(self) -> bool:
        """Makes the prefix and the server ready; True when this call started the server."""
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        if (self.prefix / "system.reg").exists() and WINE32_LOADER.exists() and not self.runs_32_bit():
            # Only a prefix of a build tree is the tests' own to remove.
            if not any((folder / "CMakeCache.txt").exists() for folder in self.prefix.parents):
                sys.exit(f"{self.prefix} cannot run 32-bit programs: remove it, or name another prefix")
            self._quiet(["wineserver", "-k"], timeout=LIMIT)
            shutil.rmtree(self.prefix)
        if not (self.prefix / "system.reg").exists():
            self._quiet(["wineboot", "-i"], timeout=BOOT_TIMEOUT)
            self._quiet(["wineserver", "-w"], timeout=BOOT_TIMEOUT)
        server = obeying_file_modes() + ["wineserver", "-p"]
        # A server already running for the prefix makes the new one exit at once with status 2.
        started = self._quiet(server, timeout=LIMIT).returncode == 0
        self._quiet(["wine", "cmd", "/c", "exit"], timeout=LIMIT)
        return started

    def runs_32_bit(self) -> bool:
        """Whether the prefix has the 32-bit system DLLs that a 32-bit program needs: in
        SysWOW64, or in system32 of a 32-bit prefix (WINEARCH=win32)."""
        windows = self.prefix / "drive_c" / "windows"
        return any(pe_machine(windows / folder / "kernel32.dll") == I386 for folder in ("syswow64", "system32"))

    def server_pid(self):
        """The process id of the prefix's running wineserver, or None. The server works in
        a folder named after the prefix's device and inode."""
        st = self.prefix.stat()
        suffix = f"/server-{st.st_dev:x}-{st.st_ino:x}"
        for proc in pathlib.Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                if os.readlink(proc / "cwd").endswith(suffix) and (proc / "comm").read_text().startswith("wineserver"):
                    return int(proc.name)
            except OSError:
                continue
        return None

    def stop(self) -> None:
        self._quiet(["wineserver", "-k"], timeout=LIMIT)

    def run(self, args, **more):
        """Runs `wine ARGS`; `more` as for subprocess.run (env= adds to the wine environment)."""
        more["env"] = self.env(more.get("env"))
        return subprocess.run(["wine", *map(str, args)], **more)


# On a loaded machine wine now and then fails to start a process: `wine` ends with status 1
# having written nothing, or the test's launcher (run_program.h) says that CreateProcessW
# failed. tierfix.exe never ends so (its statuses are 0 and 255), so such a run is made
# again, up to START_ATTEMPTS times in all; a helper's own failure that looks the same fails
# each time.
START_ATTEMPTS = 3
NOT_STARTED = 1
LAUNCHER_NOT_STARTED = b"cannot start the program\n"


# What wine's start.exe writes when it could not start a program: under the 32-bit loader a
# 64-bit program is started through it (seen once under full load, for launch.exe).
START_EXE_NOT_STARTED = b"Application could not be started, or no application associated with the specified file."


def failed_to_start(status, output=b"", errors=b"") -> bool:
    """Whether a run's exit status and what it wrote are those of wine's own failure to
    start the process (output None: not known, as on a console)."""
    if status != 0 and any(isinstance(text, bytes) and text.startswith(START_EXE_NOT_STARTED)
                           for text in (output, errors)):
        return True
    return status == NOT_STARTED and not output and errors in (b"", LAUNCHER_NOT_STARTED)


def until_started(run_once, outcome=lambda ran: ran):
    """Makes `run_once()` until its run was not wine's failure to start, up to START_ATTEMPTS
    times; gives the last result. `outcome(result)` gives the run's (status, output, errors),
    or None when the result is no finished run (one that did not end)."""
    for _ in range(START_ATTEMPTS - 1):
        ran = run_once()
        shape = outcome(ran)
        if shape is None or not failed_to_start(*shape):
            return ran
    return run_once()


def run_in_pane(tmux, wine: Wine, name: str, folder: pathlib.Path, command, env=None, redirect=None, timeout=None,
                interact=None, columns=80):
    """Runs `command` (wine and its arguments) in `folder`, in a tmux pane of its own (tests/
    harness/tmux.py's Tmux) `columns` wide, where wine gives the program a console. `redirect` holds the
    shell's redirections; by default standard output and error go to files and standard input
    is the terminal. `interact(keys, rows)`, when given, is called once the command runs, with
    functions that type tmux keys into the pane and give the pane's rows. Gives (status,
    output, errors), or None when it does not end within `timeout` s (the waiting limit by
    default). A run that wine failed to start is made again."""
    return until_started(lambda: run_in_pane_once(tmux, wine, name, folder, command, env, redirect, timeout, interact,
                                                  columns))


def run_in_pane_once(tmux, wine: Wine, name: str, folder: pathlib.Path, command, env, redirect, timeout, interact,
                     columns):
    files = pathlib.Path(tempfile.mkdtemp(prefix="pane-", dir=folder.parent))
    environment = " ".join(f"{k}={shlex.quote(str(v))}" for k, v in wine.env(env).items())
    (files / "stdout").touch()
    (files / "stderr").touch()
    if redirect is None:
        redirect = f">{files}/stdout 2>{files}/stderr"
    script = files / "run.sh"
    script.write_text(f"""cd {shlex.quote(str(folder))}
env {environment} {shlex.join(map(str, command))} {redirect}
echo $? >{files}/status
touch {files}/done
exec sleep 600
""")
    tmux.run("new-session", "-d", "-s", name, "-x", str(columns), "-y", "25", f"bash --norc --noprofile {script}")
    try:
        if interact is not None:
            interact(lambda *keys: tmux.run("send-keys", "-t", name, *keys),
                     lambda: tmux.run("capture-pane", "-p", "-t", name).stdout.split("\n"))
        if not wait_until((files / "done").exists, LIMIT if timeout is None else timeout):
            return None
    finally:
        tmux.run("kill-session", "-t", name, check=False)
    return int((files / "status").read_text()), (files / "stdout").read_bytes(), (files / "stderr").read_bytes()


def run_with_helper(arguments: list, runner: str, helper: str, run) -> int:
    """The frame of a runner started as `python3 -m RUNNER TIERFIX_EXE HELPER_FOLDER
    WINE_PREFIX`, given those `arguments`: calls `run(tally, wine, program, helper)` with the helper program `helper`
    of the folder (None: the folder), under the prefix's running wine; gives the exit
    status."""
    if len(arguments) != 3:
        sys.exit(f"usage: python3 -m {runner} TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(arguments[0]).resolve()
    helpers = pathlib.Path(arguments[1]).resolve()
    tally = Tally()
    with running(arguments[2]) as wine:
        run(tally, wine, program, helpers / helper if helper else helpers)
    return tally.status()


@contextlib.contextmanager
def running(prefix):
    """The prefix's Wine, made ready; its server is stopped afterwards if it was started here."""
    wine = Wine(prefix)
    started = wine.start()
    try:
        yield wine
    finally:
        if started:
            wine.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: python3 -m tests.targets.windows.wine start|stop PREFIX")
    wine = Wine(sys.argv[2])
    if sys.argv[1] == "start":
        wine.start()
    else:
        wine.stop()


if __name__ == "__main__":
    main()
