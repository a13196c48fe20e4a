# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""How every runner reports: a line "ok   NAME" or "FAIL NAME" for each case, the problems
of a failing one indented below it, and a last line that counts them; the exit status is 1
when any case failed."""

import os
import shutil
import sys


class Tally:
    """Counts results and prints each case as it comes."""

    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.skipped = 0

    def add(self, label: str, lines: list) -> None:
        """One case: passed when `lines`, the problems found, is empty."""
        if not lines:
            self.passed += 1
            print("ok   " + label, flush=True)
            return
        self.failed += 1
        print("FAIL " + label, flush=True)
        for line in lines:
            print("     " + str(line).replace("\n", "\n     "))

    def skip(self, label: str, reason: str) -> None:
        """A case that cannot run here, and why."""
        self.skipped += 1
        print(f"SKIP {label}: {reason}", flush=True)

    def status(self) -> int:
        skipped = f", {self.skipped} skipped" if self.skipped else ""
        print(f"{self.passed} passed, {self.failed} failed{skipped}", flush=True)
        return 1 if self.failed else 0

    def finish(self) -> None:
        sys.exit(self.status())


def program_argument(usage: str, tools=(), missing_status=0) -> str:
    """The absolute path of the program, a runner's one argument; exits with `usage` when
    it is not given so, and with `missing_status` (0: the runner is skipped) when one of the
    programs `tools` that the runner needs is not installed."""
    if len(sys.argv) != 2:
        sys.exit("usage: " + usage)
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print(("SKIP" if missing_status == 0 else "FAIL") + f": {' and '.join(missing)} not installed")
        sys.exit(missing_status)
    return os.path.abspath(sys.argv[1])


def report_problems(problems: list) -> int:
    """For a runner whose checks give one list of problems: prints each, then the count;
    gives the exit status."""
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(problems)} problems" if problems else "all passed")
    return 1 if problems else 0
