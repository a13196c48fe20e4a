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


READ = 0  # the read system call's number on the x86-64 host (also under qemu-user)


def blocked_reading(pid: int, fd: int = 0):
    """Whether the process sleeps in a read of `fd`: a program that waits for a key past its
    flush of typed-ahead keys. None when the kernel does not tell (no right to look)."""
    try:
        call = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
        state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None
    if not call or call[0] == "running":
        return False
    return state == "S" and call[0] == str(READ) and int(call[1], 16) == fd
