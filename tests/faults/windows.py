# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The fault cases of the Linux program (linux.py) against tierfix.exe
under wine.

    python3 -m tests.faults.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Each fault is made as for the Linux program, with tierfix.exe in its place: a small shell
program joins the arguments into the command tail as the Linux program does and runs
tierfix.exe through launch.exe. What differs under wine:
  - the wineserver opens the files and hands the program the descriptor; the program reads,
    writes, flushes and closes it itself. So an injected open fault is injected into the
    running wineserver (strace -p, aimed at the path by which wine opens the file), every
    other call's fault into the program's processes as on Linux;
  - the server, which must see the file systems the program works on, runs outside any
    namespace of a case: the full tmpfs and the read-only mount are mounted in the case's
    folder for the run and taken away after it;
  - standard output goes to a file for the faults on its writes (strace aims at it by path),
    since wine's processes write to their server too;
  - wine turns some Linux errors into other Windows errors than the system's own driver
    would give: WINE_OUTPUT below holds the report such a fault gives here, with the reason.
The save file's expected bytes are the Linux case's in every case. One fault of its own
(windows_faults): the file appears between the open that found none and the create, which
the wineserver is held back at (strace's delay) while the file is written.
"""

import dataclasses
import os
import pathlib
import shlex
import signal
import subprocess
import sys
import tempfile
import time

from tests.e2e.cases import SAVE, level_was, patched, report
from tests.faults.linux import FAULTS, FULL_PATCH, OPENS, Fault, Method, Run, run_table, strace, then
from tests.harness.saves import REPO
from tests.harness.waiting import LIMIT
from tests.targets.windows.wine import I386, Wine, pe_machine, running, until_started, windows_path


def this_runner(*arguments) -> list:
    """The command that runs this module with `arguments` from another process, started in
    the repository's root (where the package is found), in the environment of a case's run,
    which keeps only where Python's compiled files go."""
    keep = [f"{name}={os.environ[name]}" for name in ("PYTHONPYCACHEPREFIX", "PYTHONDONTWRITEBYTECODE")
            if name in os.environ]
    return ["env", "-C", str(REPO), *keep, sys.executable, "-m", "tests.faults.windows", *map(str, arguments)]


# Faults that give another report under wine, and why: wine turns some Linux errors into
# other Windows errors than Windows's own drivers give for such a fault.
WINE_OUTPUT = {
    # EIO is STATUS_DEVICE_NOT_READY (Windows's drivers give ERROR_IO_DEVICE or a CRC error).
    "read_io_error": report("Disk not ready"),
    "read_back_io_error": then(level_was(3), "Disk not ready"),
    "write_io_error": then(level_was(3), "Disk not ready"),
    "sync_io_error": then(FULL_PATCH, "Disk not ready"),
    # Standard output is a file here (see above): a device on a disk drive.
    "output_io_error": report("Disk not ready"),
    "output_device_not_ready": report("Disk not ready"),
    # EFBIG and EMEDIUMTYPE have no Windows error in wine: a general failure.
    "write_file_too_big": then(level_was(3), "Device I/O error"),
    "size_limit_below_the_word": then(level_was(-1), "Device I/O error"),
    "open_unknown_media": report("Device I/O error"),
    # Nor has EOVERFLOW.
    "read_unknown_error": report("Device I/O error"),
    # EROFS is STATUS_ACCESS_DENIED (Windows gives ERROR_WRITE_PROTECT): on a read-only
    # mount the file opens for reading only, as a read-only file does, and the write is
    # refused; the create, and an open refused for every access, are refused at once.
    "read_only_file_system": then(level_was(3), "Path/File access error"),
    "read_only_file_system_missing_file": report("Path/File access error"),
    "open_write_protected": report("Path/File access error"),
}

# Injections that must count otherwise under wine.
WINE_INJECT = {
    # wine finds the file missing without asking the server, so the create is the
    # server's first open of it.
    "create_no_directory_entry": "openat:error=ENOSPC:when=1",
}

# Faults that cannot be made under wine, and why.
NOT_UNDER_WINE = {
    "write_short_count": "wine writes the rest itself after a short count, as Windows never "
                         "gives one for a disk file but when it is full (size_limit_part_written "
                         "makes a real one)",
    "close_io_error": "wine ignores the result of closing the program's descriptor, and the "
                      "wineserver closes its own: CloseHandle cannot fail for a device",
}


def wrapper(folder: pathlib.Path, wine: Wine, program: pathlib.Path, launcher: pathlib.Path) -> pathlib.Path:
    """A shell program that takes the Linux program's arguments and runs tierfix.exe with
    them as its command tail. SIGXFSZ is ignored for it, as no Windows program can be
    killed by it; a file size limit then makes writes short or refused, as on Linux."""
    tail = folder / "tail"
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in wine.env().items())
    script = f"""#!/bin/sh
trap '' XFSZ
: > {shlex.quote(str(tail))}
for a; do printf ' %s' "$a" >> {shlex.quote(str(tail))}; done
exec env {env} wine {shlex.quote(str(launcher))} {shlex.quote(windows_path(tail))} {shlex.quote(windows_path(program))}
"""
    path = folder / "tierfix-wine"
    path.write_text(script)
    path.chmod(0o755)
    return path


def on_server(wine: Wine, inject: str, path: str, command: list, folder: str) -> int:
    """Runs `command` in `folder` with strace injecting `inject` into the wineserver's calls on `path`;
    gives the command's status."""
    pid = wine.server_pid()
    if pid is None:
        sys.exit("no wineserver runs for the prefix")
    tracer = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", path, "-e", "trace=openat",
                               "-e", "inject=" + inject, "-p", str(pid)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for line in tracer.stderr:  # "strace: Process N attached" once per thread of the server
            if b"attached" in line:
                break
        status = subprocess.run(command, cwd=folder).returncode
    finally:
        tracer.send_signal(signal.SIGINT)  # detaches and lets the server go on
        tracer.wait(LIMIT)
    return status


OPENAT = 257  # the system call's number on x86-64
# The create is held until the file has been written (the tracer then leaves the server), or
# at most this long.
CREATE_DELAY_US = int(LIMIT * 1_000_000)


def server_creating(pid: int, path: str) -> bool:
    """Whether the server is stopped by its tracer at the entry of an openat that creates
    `path` (read from the call's arguments in the server's memory)."""
    try:
        state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        call = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
        if state != "t" or call[0] != str(OPENAT) or not int(call[3], 16) & os.O_CREAT:
            return False
        with open(f"/proc/{pid}/mem", "rb") as memory:
            memory.seek(int(call[2], 16))
            return memory.read(len(path) + 1) == path.encode() + b"\0"
    except (OSError, IndexError, ValueError):
        return False


def appearing(wine: Wine, path: str, file: pathlib.Path, command: list, folder: str) -> int:
    """Runs `command` in `folder` with the wineserver's first open of `path` (the create, since the
    program found no file) held back until `file` has appeared with the sample save's bytes."""
    pid = wine.server_pid()
    if pid is None:
        sys.exit("no wineserver runs for the prefix")
    tracer = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", path, "-e", "trace=openat",
                               "-e", f"inject=openat:delay_enter={CREATE_DELAY_US}:when=1", "-p", str(pid)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for line in tracer.stderr:
            if b"attached" in line:
                break
        program = subprocess.Popen(command, cwd=folder)
        while program.poll() is None and not server_creating(pid, path):
            time.sleep(0.002)
        file.write_bytes(SAVE)
        tracer.send_signal(signal.SIGINT)  # lets the held create go on
        tracer.wait(LIMIT)
        status = program.wait()
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(LIMIT)
    return status


def appears_before_create(wine: Wine) -> Method:
    def command(r: Run):
        server_path = str(wine.prefix / "dosdevices" / "z:") + str(r.file)
        return (this_runner("--appearing", r.folder, wine.prefix, server_path, r.file, "--") + r.program(),
                r.folder, r.file)
    return Method(("strace", "root"), command)


def windows_faults(wine: Wine) -> list:
    """Faults that only Windows's way of creating a file meets."""
    return [
        # The file appears between the open that found none and the create: the create
        # (CREATE_NEW) does not truncate it, and it is patched as found.
        Fault("file_appears_before_create", appears_before_create(wine), None, 69, FULL_PATCH, 0,
              patched(SAVE, 69)),
        # Wine moves in the file with lseek before each transfer (the Linux program gives the
        # position with the transfer itself and moves with no call).
        Fault("move_refused", strace("lseek:error=EINVAL"), SAVE, 69, report("Bad record number"), 255, SAVE),
    ]


def wine_method(fault, wine: Wine, thirty_two_bit: bool) -> Method:
    """The fault's method for tierfix.exe under wine (the 32-bit program where
    `thirty_two_bit`)."""
    linux = fault.method
    if linux.kind == "strace" and linux.argument.startswith("lseek:") and thirty_two_bit:
        # A 32-bit process moves in a file with _llseek, which takes a 64-bit position.
        return strace("lseek,_llseek:" + linux.argument.partition(":")[2])
    if linux.kind == "strace" and linux.argument.startswith(f"{OPENS}:"):
        inject = WINE_INJECT.get(fault.name, linux.argument)

        def command(r: Run):
            server_path = str(wine.prefix / "dosdevices" / "z:") + str(r.file)
            return (this_runner("--on-server", r.folder, wine.prefix, inject, server_path, "--") + r.program(),
                    r.folder, r.file)
        return Method(("strace",), command)
    if linux.kind == "strace_on_output":
        def command(r: Run):
            out = r.folder.parent / "stdout"
            run = shlex.join(["strace", "-f", "-qq", "-o", "/dev/null", "-P", str(out),
                              "-e", "inject=" + linux.argument] + r.program())
            return (["sh", "-c", f"{run} >{shlex.quote(str(out))}; s=$?; cat {shlex.quote(str(out))}; exit $s"],
                    r.folder, r.file)
        return Method(linux.needs, command)
    if linux.kind == "mount":
        def command(r: Run):
            unshared, cwd, after = linux.command(r)
            script = unshared[-1]  # the commands that the Linux case runs in its namespace
            mnt = shlex.quote(str(r.folder / "mnt"))
            # Every mount taken away; the wineserver may hold the file a moment after the program's
            # end (the umount is then refused as busy), so it is tried again up to the limit.
            polls = int(LIMIT / 0.02)
            take_away = (f"i=0; while mountpoint -q {mnt} && [ $i -lt {polls} ]; do "
                         f"umount {mnt} 2>/dev/null || {{ sleep 0.02; i=$((i + 1)); }}; done")
            return (["sh", "-c", f'sh -c "$0"; s=$?; {take_away}; exit $s', script], cwd, after)
        return Method(("root", "mount"), command)
    return linux


def main() -> None:
    if len(sys.argv) > 1 and sys.argv[1] == "--appearing":
        folder, prefix, path, file, dash, *command = sys.argv[2:]
        assert dash == "--"
        sys.exit(appearing(Wine(prefix), path, pathlib.Path(file), command, folder))
    if len(sys.argv) > 1 and sys.argv[1] == "--on-server":
        folder, prefix, inject, path, dash, *command = sys.argv[2:]
        assert dash == "--"
        sys.exit(on_server(Wine(prefix), inject, path, command, folder))
    if len(sys.argv) != 4:
        sys.exit("usage: python3 -m tests.faults.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(sys.argv[1]).resolve()
    launcher = pathlib.Path(sys.argv[2]).resolve() / "launch.exe"
    with running(sys.argv[3]) as wine:
        with tempfile.TemporaryDirectory(prefix="tierfix-wine-faults-") as temp:
            run_as = str(wrapper(pathlib.Path(temp), wine, program, launcher))
            thirty_two_bit = pe_machine(program) == I386
            faults = [dataclasses.replace(fault, method=wine_method(fault, wine, thirty_two_bit),
                                          output=WINE_OUTPUT.get(fault.name, fault.output))
                      for fault in FAULTS + windows_faults(wine)]
            status = run_table(run_as, faults, NOT_UNDER_WINE, until_started)
    sys.exit(status)


if __name__ == "__main__":
    main()
