# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Fault injection on the Linux program: each case makes a system call of a real run fail,
or a real device misbehave, and checks the output, the exit status and the save file.

    python3 -m tests.faults.linux TIERFIX_BINARY

TIERFIX_EMULATOR, when set, is put in front of the program (see tests.targets.linux.emulator). strace
then traces the emulator, whose calls on the save file are the program's, made one for one.

The program is not changed for this. The methods:
  - strace's error and return-value injection, aimed at the save file alone (-P with its
    absolute path; the console writes go to standard output and are not touched);
  - a full tmpfs and a read-only bind mount in a mount namespace of the case's own
    (unshare -m; the mounts vanish with it);
  - a file size limit (prlimit --fsize), under which the kernel stores part of a write, or
    refuses it (the program ignores the signal that would end it);
  - standard output on /dev/full.
Whatever fails, the save file must hold its old bytes, or the new level word in place of
the old one, and nothing else. A case whose tool or rights are missing is skipped with a
line saying so; when every case is skipped, the test counts as skipped (status 77).
"""

import dataclasses
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from typing import Callable, Optional

from tests.e2e.cases import (LEVEL_OFFSET, SAVE, SAVE_LEVEL, SAVE_NAME, Output, Pattern, level_was, output_matches,
                             patch_output, patched, report, show)
from tests.harness.results import Tally, program_argument
from tests.harness.waiting import LIMIT
from tests.targets.linux import emulator

SKIPPED = 77


def then(lines: bytes, message: str) -> Output:
    """`lines`, then the report of a raise."""
    return Pattern(re.escape(lines) + report(message).regex)


@dataclasses.dataclass
class Run:
    """What a method needs: the program, the case's folder, and where the save file lies."""
    binary: str
    folder: pathlib.Path
    level: int

    @property
    def file(self) -> pathlib.Path:
        return self.folder / SAVE_NAME

    def program(self) -> list:
        return emulator() + [self.binary, SAVE_NAME, str(self.level)]


@dataclasses.dataclass
class Method:
    needs: tuple  # "root" or the names of commands
    # Gives the command, the folder to run it in, and where the save file is found afterwards.
    command: Callable[[Run], tuple]
    output_to_full_device: bool = False
    # What the method does, for a runner of another program that makes the same fault its
    # own way: "strace", "strace_on_output", "mount", "size_limit" or "full_device", with
    # the injection, the mount commands or the limit.
    kind: str = ""
    argument: object = None


def strace(inject: str) -> Method:
    """strace injects `inject` (f"{WRITES}:error=ENOSPC", ...) into the save file's calls."""
    def command(r: Run):
        log = r.folder.parent / "strace.log"
        # The program opens the save by a path relative to its folder, which strace resolves
        # with a notice of its own unless told to keep quiet.
        return (["strace", "-f", "--quiet=attach,personality,exit,path-resolution", "-o", str(log),
                 "-P", os.path.relpath(r.file, r.folder), "-e", "inject=" + inject]
                + r.program(), r.folder, r.file)
    return Method(("strace",), command, kind="strace", argument=inject)


def strace_on_output(inject: str) -> Method:
    """strace injects `inject` into the writes of a run counted from its first; the Linux
    program writes the standard output between two file operations in one call and tierfix.exe a byte, so
    "write:error=EIO:when=1" fails the first line or its first byte: either way nothing of it
    is shown."""
    def command(r: Run):
        return (["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e", "inject=" + inject]
                + r.program(), r.folder, r.file)
    return Method(("strace",), command, kind="strace_on_output", argument=inject)


def in_mount_namespace(mount: str, prepare: str = "") -> Method:
    """Runs the program in a folder `mnt` on which `mount` (shell commands) has put a file
    system, after `prepare`; the save file is copied out before the namespace goes."""
    def command(r: Run):
        mnt = r.folder / "mnt"
        mnt.mkdir()
        if r.file.exists():
            shutil.move(r.file, mnt / SAVE_NAME)
        copy = r.folder / "after.bin"
        script = f"""set -e
cd {shlex.quote(str(r.folder))}
{mount}
cd mnt
{prepare}
set +e
{shlex.join(r.program())}
status=$?
if [ -e {SAVE_NAME} ]; then cp {SAVE_NAME} {shlex.quote(str(copy))}; fi
exit $status
"""
        return (["unshare", "-m", "--propagation", "private", "sh", "-c", script], r.folder, copy)
    return Method(("root", "unshare", "mount"), command, kind="mount", argument=(mount, prepare))


def file_size_limit(limit: int) -> Method:
    def command(r: Run):
        # The hard limit stays unlimited: the coverage build lifts its own to write its counts.
        return (["prlimit", f"--fsize={limit}:unlimited"] + r.program(), r.folder, r.file)
    return Method(("prlimit",), command, kind="size_limit", argument=limit)


def output_past_size_limit(limit: int) -> Method:
    """Standard output appended to a log already longer than a file size limit of `limit`
    bytes, which the save file stays below: every line is refused."""
    def command(r: Run):
        log = r.folder / "log.txt"
        log.write_bytes(b"x" * (limit + 1000))
        script = f"exec {shlex.join(r.program())} >>log.txt"
        return (["prlimit", f"--fsize={limit}:unlimited", "sh", "-c", script], r.folder, r.file)
    return Method(("prlimit",), command, kind="size_limit_on_output", argument=limit)


def output_on_full_device() -> Method:
    return Method((), lambda r: (r.program(), r.folder, r.file), output_to_full_device=True, kind="full_device")


def dangling_link(target: str) -> Method:
    """The save's name is a symbolic link to `target`, which does not exist; afterwards the
    file looked at is `target`."""
    def command(r: Run):
        r.file.symlink_to(target)
        return (r.program(), r.folder, r.folder / target)
    return Method((), command, kind="dangling_link", argument=target)


def without_null_device() -> Method:
    """An empty /dev (a tmpfs over it in a mount namespace), and standard output closed: no
    null device can take its place."""
    def command(r: Run):
        script = f"mount -t tmpfs none /dev && exec {shlex.join(r.program())} >&-"
        return (["unshare", "-m", "--propagation", "private", "sh", "-c", script], r.folder, r.file)
    return Method(("root", "unshare", "mount"), command, kind="without_null_device")


def linked_to(target: str) -> Method:
    """The save's name is a symbolic link to `target` (a device, or the link itself);
    afterwards the file looked at is what the link leads to."""
    method = dangling_link(target)
    return dataclasses.replace(method, kind="link")


# A tmpfs of 64 KiB, filled up. The save file must be sparse: rewriting a block that is
# already allocated never runs out of space.
FULL_TMPFS = "mount -t tmpfs -o size=64k none mnt"
FILL = "dd if=/dev/zero of=FILLER bs=4k 2>/dev/null || true"
READ_ONLY_BIND = "mount --bind mnt mnt\nmount -o remount,bind,ro mnt"


@dataclasses.dataclass
class Fault:
    name: str
    method: Method
    before: Optional[bytes]  # the save file before the run; None: no file
    level: int
    output: Optional[Output]  # None where standard output is lost
    status: int
    after: Optional[bytes]  # the save file afterwards; None: no file
    # strace cases: the save file's handle is closed after the injected call.
    closed_after_injection: bool = False


WORD_AFTER = patched(SAVE, 69)
# The calls that open a file: glibc makes openat, musl open where the processor has it.
OPENS = "open,openat"
# The save's transfers: the Linux program reads and writes at a position it gives (pread64,
# pwrite64), tierfix.exe under wine after a move (read, write).
READS = "read,pread64"
WRITES = "write,pwrite64"
FULL_PATCH = patch_output(SAVE_LEVEL, 69)

FAULTS = [
    # A full disk: the write stores nothing, the channel is closed, then "Disk full".
    Fault("write_disk_full", strace(f"{WRITES}:error=ENOSPC"), SAVE, 69,
          then(level_was(3), "Disk full"), 255, SAVE, closed_after_injection=True),
    Fault("write_short_count", strace(f"{WRITES}:retval=1"), SAVE, 69,
          then(level_was(3), "Disk full"), 255, SAVE, closed_after_injection=True),
    Fault("write_file_too_big", strace(f"{WRITES}:error=EFBIG"), SAVE, 69,
          then(level_was(3), "Disk full"), 255, SAVE),
    Fault("full_tmpfs", in_mount_namespace(FULL_TMPFS, f"truncate -s 200 {SAVE_NAME}\n{FILL}"),
          bytes(200), 69, then(level_was(0), "Disk full"), 255, bytes(200)),
    # The missing file is created on the full disk; its level word finds no room.
    Fault("full_tmpfs_missing_file", in_mount_namespace(FULL_TMPFS, FILL), None, 69,
          then(level_was(0), "Disk full"), 255, b""),
    # A file size limit between the two bytes of the word: the kernel stores the first byte
    # only. The byte that went through is put back before the report, so the word is never
    # half old and half new; a file that grew is cut back to its old length.
    Fault("size_limit_splits_the_word", file_size_limit(103), b"\xff" * 200, 69,
          then(level_was(-1), "Disk full"), 255, b"\xff" * 200),
    Fault("size_limit_part_written", file_size_limit(103), SAVE[:103], 69,
          then(level_was(SAVE[102]), "Disk full"), 255, SAVE[:103]),
    Fault("size_limit_missing_file", file_size_limit(103), None, 69,
          then(level_was(0), "Disk full"), 255, b""),
    # A limit below the word: the write is refused whole. The program is not ended by the
    # signal of a file grown past its limit (the shell's "File size limit exceeded").
    Fault("size_limit_below_the_word", file_size_limit(100), b"\xff" * 200, 69,
          then(level_was(-1), "Disk full"), 255, b"\xff" * 200),
    # Device errors.
    Fault("read_io_error", strace(f"{READS}:error=EIO"), SAVE, 69, report("Device I/O error"), 255, SAVE),
    Fault("read_back_io_error", strace(f"{READS}:error=EIO:when=2"), SAVE, 69,
          then(level_was(3), "Device I/O error"), 255, WORD_AFTER),
    Fault("write_io_error", strace(f"{WRITES}:error=EIO"), SAVE, 69,
          then(level_was(3), "Device I/O error"), 255, SAVE),
    Fault("sync_io_error", strace("fsync:error=EIO"), SAVE, 69,
          then(FULL_PATCH, "Device I/O error"), 255, WORD_AFTER),
    Fault("close_io_error", strace("close:error=EIO"), SAVE, 69,
          then(FULL_PATCH, "Device I/O error"), 255, WORD_AFTER),
    # A sync that finds no room for what was written (a quota, or space given out later
    # than the write) is a device failure as EIO is.
    Fault("sync_no_space", strace("fsync:error=EDQUOT"), SAVE, 69,
          then(FULL_PATCH, "Device I/O error"), 255, WORD_AFTER),
    # Errors outside the table are a general failure of the call.
    Fault("read_invalid", strace(f"{READS}:error=EINVAL"), SAVE, 69, report("Path/File access error"), 255, SAVE),
    Fault("read_unknown_error", strace(f"{READS}:error=EOVERFLOW"), SAVE, 69, report("Path/File access error"), 255, SAVE),
    Fault("open_not_ready", strace(f"{OPENS}:error=ENXIO"), SAVE, 69, report("Disk not ready"), 255, SAVE),
    Fault("open_unknown_media", strace(f"{OPENS}:error=EMEDIUMTYPE"), SAVE, 69,
          report("Disk-media error"), 255, SAVE),
    # A read-only file system: the open for writing meets a write-protected disk.
    Fault("read_only_file_system", in_mount_namespace(READ_ONLY_BIND), SAVE, 69,
          report("Permission denied"), 255, SAVE),
    Fault("read_only_file_system_missing_file", in_mount_namespace(READ_ONLY_BIND), None, 69,
          report("Permission denied"), 255, None),
    Fault("open_write_protected", strace(f"{OPENS}:error=EROFS"), SAVE, 69,
          report("Permission denied"), 255, SAVE),
    # Refused opens.
    Fault("open_too_many_files", strace(f"{OPENS}:error=EMFILE"), SAVE, 69, report("Too many files"), 255, SAVE),
    Fault("open_access_denied", strace(f"{OPENS}:error=EACCES"), SAVE, 69,
          report("Path/File access error"), 255, SAVE),
    # No room for a directory entry when the missing file is created (the second open).
    Fault("create_no_directory_entry", strace(f"{OPENS}:error=ENOSPC:when=2"), None, 69,
          report("Too many files"), 255, None),
    # Standard output on a full device: the lines are lost, the patch is done all the same.
    # A device fault while writing standard output ends the run before the patch.
    Fault("output_io_error", strace_on_output("write:error=EIO:when=1"), SAVE, 69,
          report("Device I/O error"), 255, SAVE),
    Fault("output_device_not_ready", strace_on_output("write:error=ENXIO:when=1"), SAVE, 69,
          report("Device timeout"), 255, SAVE),
    Fault("output_on_full_device", output_on_full_device(), SAVE, 69, None, 0, WORD_AFTER),
]


# Faults of Linux's own file system, which the runners of other programs leave out.
LINUX_FAULTS = [
    # The exclusive create refuses the name: following the link would make the file it
    # points to and patch it.
    Fault("save_name_is_dangling_link", dangling_link("NEWFILE"), None, 69, report("File not found"), 255, None),
    # Standard output closed where there is no /dev/null: the root folder holds its place, and
    # the save file is patched as usual, its lines lost.
    Fault("closed_output_without_null_device", without_null_device(), SAVE, 69, None, 0, WORD_AFTER),
    # A device that keeps nothing: reads give no byte, so the level word reads as 0; its
    # sync's EINVAL is no failure.
    Fault("save_linked_to_dev_null", linked_to("/dev/null"), None, 69, patch_output(0, 0), 0, b""),
    Fault("save_linked_to_itself", linked_to(SAVE_NAME), None, 69, report("Path not found"), 255, None),
    # The lines refused for the size limit are lost, as on a full disk: the signal of a file
    # grown past its limit ended the run before the patch.
    Fault("output_past_size_limit", output_past_size_limit(1024), SAVE, 69, None, 0, WORD_AFTER),
]


def missing_needs(method: Method) -> list:
    missing = []
    for need in method.needs:
        if need == "root":
            if os.geteuid() != 0:
                missing.append("root")
        elif shutil.which(need) is None:
            missing.append(need)
    return missing


def old_or_new(before: Optional[bytes], level: int) -> list:
    """What the save file may hold after a failure: its old bytes, or the new level word in
    place of the old one (a missing file: none, or created and still empty, or the word)."""
    if before is None:
        return [None, b"", bytes(LEVEL_OFFSET) + level.to_bytes(2, "little", signed=True)]
    padded = before.ljust(LEVEL_OFFSET + 2, b"\0")
    return [before, patched(padded, level)]


def _check_table():
    names = set()
    for fault in FAULTS + LINUX_FAULTS:
        assert fault.name not in names, f"{fault.name} appears twice"
        names.add(fault.name)
        assert fault.after in old_or_new(fault.before, fault.level), \
            f"{fault.name}: the expected file is neither the old bytes nor the new level word"


_check_table()


def file_problems(fault: Fault, got: Optional[bytes]) -> list:
    if got == fault.after:
        return []
    def shown(data):
        return "none" if data is None else show(data[max(0, LEVEL_OFFSET - 8):LEVEL_OFFSET + 8]) + \
            f" ({len(data)} bytes)"
    return ["save file differs around the level word:",
            "    expected " + shown(fault.after), "    got      " + shown(got)]


def closed_problems(log: pathlib.Path) -> list:
    lines = log.read_text(errors="replace").splitlines() if log.exists() else []
    injected = [i for i, line in enumerate(lines) if "(INJECTED)" in line]
    if not injected:
        return ["strace injected nothing"]
    if not any(" close(" in line for line in lines[injected[0] + 1:]):
        return ["the save file's handle was not closed after the injected call"]
    return []


def run_fault(binary: str, fault: Fault, retried=None) -> list:
    """The problems of a run of `fault`. `retried(run_once, outcome)`, when given, makes the
    run again where the machinery under the program failed to start it (wine.py's
    until_started)."""
    def once():
        return run_fault_once(binary, fault)
    problems, _ = once() if retried is None else retried(once, lambda ran: ran[1])
    return problems


def run_fault_once(binary: str, fault: Fault):
    """The problems of one run, and its (status, output, errors); None in place of those
    when it did not end."""
    with tempfile.TemporaryDirectory(prefix="tierfix-fault-") as temp:
        folder = pathlib.Path(temp) / "work"
        folder.mkdir()
        r = Run(binary, folder, fault.level)
        if fault.before is not None:
            r.file.write_bytes(fault.before)
        command, cwd, file_after = fault.method.command(r)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        env.update((k, v) for k, v in os.environ.items() if k.endswith("SAN_OPTIONS"))
        # LeakSanitizer cannot run under ptrace.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        output_target = open("/dev/full", "wb") if fault.method.output_to_full_device else subprocess.PIPE
        try:
            finished = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                      stdout=output_target, stderr=subprocess.PIPE, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            return [f"did not end within {LIMIT:g} s"], None
        finally:
            if output_target is not subprocess.PIPE:
                output_target.close()
        problems = []
        if finished.returncode != fault.status:
            problems.append(f"status: expected {fault.status}, got {finished.returncode}")
        if fault.output is not None and not output_matches(fault.output, finished.stdout):
            problems += ["output differs:", "    expected " + show(fault.output),
                         "    got      " + show(finished.stdout)]
        if finished.stderr:
            problems.append("standard error: " + show(finished.stderr[-400:]))
        problems += file_problems(fault, file_after.read_bytes() if file_after.exists() else None)
        if fault.closed_after_injection:
            problems += closed_problems(folder.parent / "strace.log")
        return problems, (finished.returncode, finished.stdout, finished.stderr)


def run_table(binary: str, faults, cannot=None, retried=None) -> int:
    """Runs each fault against `binary` and prints its result; `cannot` names the faults
    that cannot be made there, with the reason; `retried` as for run_fault. Gives the exit
    status: 1 when one failed, SKIPPED when none could run."""
    cannot = cannot or {}
    tally = Tally()
    for fault in faults:
        missing = missing_needs(fault.method)
        reason = cannot.get(fault.name) or (f"needs {', '.join(missing)}" if missing else None)
        if reason:
            tally.skip(fault.name, reason)
        else:
            tally.add(fault.name, run_fault(binary, fault, retried))
    status = tally.status()
    return SKIPPED if status == 0 and tally.passed == 0 else status


def main() -> None:
    sys.exit(run_table(program_argument("python3 -m tests.faults.linux TIERFIX_BINARY"), FAULTS + LINUX_FAULTS))


if __name__ == "__main__":
    main()
