# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""How every runner waits: for a condition (the program's end, the expected text), polled
until one generous limit, never for a fixed time. A case fails on what it finds once the
condition holds or the limit has passed, so a slow machine makes a run slower, not wrong.

The limit is the number in wait_limit.txt, which the browser tests read too;
TIERFIX_WAIT_LIMIT (seconds), when set, stands in for it on a machine slower still.
"""

import os
import pathlib
import time

POLL = 0.02  # seconds between two looks


def _limit() -> float:
    if os.environ.get("TIERFIX_WAIT_LIMIT"):
        return float(os.environ["TIERFIX_WAIT_LIMIT"])
    text = (pathlib.Path(__file__).resolve().parent / "wait_limit.txt").read_text()
    return float([line for line in text.splitlines() if line and not line.startswith("#")][0])


LIMIT = _limit()


def wait_until(predicate, limit=None) -> bool:
    """Polls `predicate` until it holds or `limit` seconds (LIMIT by default) have passed;
    gives its last answer, taken after the limit when it never held."""
    deadline = time.monotonic() + (LIMIT if limit is None else limit)
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(POLL)
    return bool(predicate())


def steady(read, limit=None):
    """What `read()` gives once two reads in a row agree (or the limit has passed): for a
    screen that another process may still be drawing once the condition that it is done
    holds."""
    deadline = time.monotonic() + (LIMIT if limit is None else limit)
    last = read()
    while True:
        time.sleep(POLL)
        now = read()
        if now == last or time.monotonic() > deadline:
            return now
        last = now


# The system calls looked for, by their numbers on the x86-64 host for its 64-bit programs
# (also the emulators of qemu-user) and its 32-bit ones.
CALLS = {"read": {64: 0, 32: 3}, "write": {64: 1, 32: 4}, "pwrite64": {64: 18, 32: 181}, "fsync": {64: 74, 32: 118},
         "poll": {64: 7, 32: 168}, "ppoll": {64: 271, 32: 309}, "nanosleep": {64: 35, 32: 162},
         "clock_nanosleep": {64: 230, 32: 267}}


def in_call(pid: int, name: str, state: str):
    """The arguments of the system call `name` (see CALLS) in which the process sits in
    `state` ("S" asleep, "t" stopped by its tracer), or None; also None when the kernel does
    not tell (no right to look)."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        call = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
        with open(f"/proc/{pid}/exe", "rb") as program:
            bits = 32 if program.read(5)[4] == 1 else 64
    except (OSError, IndexError):
        return None
    if stat[0] != state or not call or call[0] == "running" or call[0] != str(CALLS[name][bits]):
        return None
    return [int(a, 16) for a in call[1:7]]


def blocked_reading(pid: int, fd: int = 0) -> bool:
    """Whether the process sleeps in a read of `fd`: a program that waits for a key past its
    flush of typed-ahead keys."""
    arguments = in_call(pid, "read", "S")
    return arguments is not None and arguments[0] == fd
