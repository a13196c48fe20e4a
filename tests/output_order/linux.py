# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The Linux program's standard output to a file and to a pipe, read from its system calls
(strace): the output between two operations on the save is one write, and the lines come in
the same order against the save's changes as the tool prints them: "Level was" and its empty
line before the level word is written, the rest before the file is made durable and closed,
nothing after. A report comes whole, before the end. Such a run, which never takes the
terminal, changes the handling of no signal but those every run needs, and the whole patch
takes at most CALLS_MAX system calls.

Usage: python3 -m tests.output_order.linux path/to/tierfix
Prints SKIP and ends with status 0 when strace is not installed.
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

from tests.e2e.cases import SAVE, SAVE_LEVEL, SAVE_NAME, level_was, output_matches, patch_output, patched, report
from tests.harness.results import Tally, program_argument
from tests.harness.waiting import LIMIT

# write(1, "...", n) = n, with every byte of the string in hexadecimal (strace -xx); and
# rt_sigaction(SIGHUP, {...}, ...), a signal's handling changed
CALL = re.compile(r'^(\w+)\((\d+)(?:, "((?:\\x[0-9a-f]{2})*)")?.*\) += (-?\d+)')
SIGNAL_SET = re.compile(r'^rt_sigaction\((SIG\w+), \{')
# Ctrl-C changes nothing, a closed pipe and a file size limit lose output quietly, and the
# traps are the tool's own; a run that never takes the terminal leaves every other signal
# as it found it.
SIGNALS_OF_EVERY_RUN = {"SIGINT", "SIGPIPE", "SIGXFSZ", "SIGFPE"}
# The least a static musl program needs for the same durable patch and output is 11 (execve,
# arch_prctl, set_tid_address, open, pread, write, pwrite, pread, write, fsync, close); the
# rest is the closed-handle check, the signals and the refusal of a folder or FIFO.
CALLS_MAX = 16
SAVE_CALLS = {"read", "pread64", "write", "pwrite64", "lseek", "fsync", "close"}


def events(program, args, folder, through_pipe):
    """The calls on standard output and on the save file, in order: (name, descriptor, bytes);
    and the signals whose handling was changed: ("rt_sigaction", the signal's name, b"")."""
    log = os.path.join(folder, "trace.log")
    run = shlex.join(["strace", "-qq", "-xx", "-s", "4096", "-o", log,
                      "-e", "trace=write,pwrite64,lseek,read,pread64,fsync,close,rt_sigaction", program, *args])
    redirect = "| cat >out.bin" if through_pipe else ">out.bin"
    subprocess.run(["sh", "-c", f"{run} </dev/null {redirect}"], cwd=folder, check=False, timeout=LIMIT)
    found = []
    with open(log) as f:
        for line in f:
            signal = SIGNAL_SET.match(line)
            if signal is not None:
                found.append(("rt_sigaction", signal.group(1), b""))
                continue
            m = CALL.match(line)
            if m is None:
                continue
            name, fd, data, _ = m.groups()
            data = bytes.fromhex(data.replace("\\x", "")) if data is not None else b""
            found.append((name, int(fd), data))
    with open(os.path.join(folder, "out.bin"), "rb") as f:
        return found, f.read()


def sanitizer_signals(program):
    """The signals that the sanitizers' run-time handles itself, before the program starts,
    in a sanitizer build (whose program calls into it)."""
    with open(program, "rb") as f:
        data = f.read()
    return {"SIGSEGV", "SIGBUS", "SIGFPE"} if b"__asan_" in data or b"__ubsan_" in data else set()


def counted_build(program):
    """Whether the program is a build that counts its lines (gcov), whose end writes the counts
    with calls of its own."""
    with open(program, "rb") as f:
        return b"libgcov profiling error" in f.read()


def problems_of(program, through_pipe):
    problems = []
    where = "a pipe" if through_pipe else "a file"
    with tempfile.TemporaryDirectory(prefix="tierfix-order-") as folder:
        with open(os.path.join(folder, SAVE_NAME), "wb") as f:
            f.write(SAVE)
        calls, output = events(program, [SAVE_NAME, "5"], folder, through_pipe)
        with open(os.path.join(folder, SAVE_NAME), "rb") as f:
            if f.read() != patched(SAVE, 5):
                problems.append(f"patch to {where}: the save file was not patched")
    if output != patch_output(SAVE_LEVEL, 5):
        problems.append(f"patch to {where}: output {output!r}")
    handled = {fd for name, fd, _ in calls if name == "rt_sigaction"} - SIGNALS_OF_EVERY_RUN - sanitizer_signals(program)
    if handled:
        problems.append(f"patch to {where}: the handling of {sorted(handled)} changed")
    # Each stretch of output between two calls on the save is one write of whole lines.
    stretch = []
    for name, fd, data in calls + [("close", 3, b"")]:
        if name == "write" and fd == 1:
            stretch.append(data)
        elif name in SAVE_CALLS and fd not in (0, 1, 2):
            if len(stretch) > 1 or any(not data.endswith(b"\n") for data in stretch):
                problems.append(f"patch to {where}: standard output between two file operations not in one "
                                f"write of whole lines: {stretch!r}")
            stretch = []
    # The output between the save's changes: before its write, then up to its sync.
    save_write = next((i for i, (name, fd, _) in enumerate(calls)
                       if name in ("write", "pwrite64") and fd not in (1, 2)), None)
    sync = next((i for i, (name, _, _) in enumerate(calls) if name == "fsync"), None)
    if save_write is None or sync is None:
        return problems + [f"patch to {where}: no write and sync of the save file among {calls!r}"]
    def shown(calls):
        return b"".join(data for name, fd, data in calls if name == "write" and fd == 1)
    expected = [level_was(SAVE_LEVEL), patch_output(SAVE_LEVEL, 5)[len(level_was(SAVE_LEVEL)):], b""]
    got = [shown(calls[:save_write]), shown(calls[save_write:sync]), shown(calls[sync:])]
    if got != expected:
        problems.append(f"patch to {where}: output before the save's write, up to its sync and after: {got!r}, "
                        f"expected {expected!r}")
    return problems


def call_count_problems(program):
    """The whole patch with output to a file, every call counted (strace -c, exit left out)."""
    with tempfile.TemporaryDirectory(prefix="tierfix-order-") as folder:
        with open(os.path.join(folder, SAVE_NAME), "wb") as f:
            f.write(SAVE)
        log = os.path.join(folder, "trace.log")
        run = shlex.join(["strace", "-qq", "-o", log, program, SAVE_NAME, "5"])
        subprocess.run(["sh", "-c", f"{run} </dev/null >out.bin 2>/dev/null"], cwd=folder, check=False, timeout=LIMIT)
        with open(log) as f:
            names = [line.split("(", 1)[0] for line in f if "(" in line]
    names = [n for n in names if n not in ("exit", "exit_group")]
    if len(names) > CALLS_MAX:
        return [f"patch to a file: {len(names)} system calls, at most {CALLS_MAX} expected: {names}"]
    return []


def report_problems(program):
    with tempfile.TemporaryDirectory(prefix="tierfix-order-") as folder:
        calls, output = events(program, [SAVE_NAME, "40000"], folder, through_pipe=False)
    writes = [data for name, fd, data in calls if name == "write" and fd == 1]
    problems = []
    if not output_matches(report("Overflow"), output):
        problems.append(f"report: output {output!r}")
    if any(not data.endswith(b"\n") for data in writes):
        problems.append(f"report: a write of standard output that is not whole lines: {writes!r}")
    return problems


def main():
    program = program_argument("python3 -m tests.output_order.linux path/to/tierfix", ["strace"])
    tally = Tally()
    tally.add("patch_to_a_file", problems_of(program, False))
    tally.add("patch_to_a_pipe", problems_of(program, True))
    tally.add("report_to_a_file", report_problems(program))
    if not sanitizer_signals(program) and not counted_build(program):
        tally.add("patch_system_calls", call_count_problems(program))
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
