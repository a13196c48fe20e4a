# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""What both runners share: laying out a case's files, reading them back, and telling in
readable lines how a run differs from its case."""

import os
import pathlib
import shlex
import sys

from cases import Case, Pattern, output_matches, show


def emulator() -> list:
    """The command put in front of the program, from TIERFIX_EMULATOR: a qemu-user program
    that runs another processor's build here, for example. Empty when it is not set."""
    return shlex.split(os.environ.get("TIERFIX_EMULATOR", ""))


def lay_out(folder: pathlib.Path, files) -> None:
    for name, data in (files or {}).items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def read_folder(folder: pathlib.Path) -> dict:
    """Every regular file below `folder`, by its path relative to it ("DIR/NAME")."""
    found = {}
    for root, _dirs, names in os.walk(folder):
        for name in names:
            path = pathlib.Path(root) / name
            if path.is_file() and not path.is_symlink():
                found[path.relative_to(folder).as_posix()] = path.read_bytes()
    return found


def _first_difference(a: bytes, b: bytes) -> int:
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def _output_problems(expected, got: bytes) -> list:
    if output_matches(expected, got):
        return []
    lines = ["output differs:",
             "    expected " + show(expected),
             "    got      " + show(got)]
    if not isinstance(expected, Pattern):
        lines.append(f"    first difference at byte {_first_difference(expected, got)}")
    return lines


def _file_problems(name: str, expected: bytes, got: bytes) -> list:
    if expected == got:
        return []
    at = _first_difference(expected, got)
    lines = [f"file {name} differs from byte {at} on ({len(expected)} bytes expected, {len(got)} found):"]
    lines.append("    expected " + show(expected[at:at + 16]))
    lines.append("    got      " + show(got[at:at + 16]))
    return lines


def problems(case: Case, output: bytes, status, files: dict, errors: bytes = b"",
             same_name=lambda name: name) -> list:
    """Lines that say how a run differs from `case`; empty when it matches.

    `status` is an int, or a (lowest, highest) range where a runner can only bound it.
    `same_name` maps a file name to the form in which the target stores it."""
    lines = []
    if isinstance(status, tuple):
        low, high = status
        if (low, high) != (case.status, case.status):
            got = str(low) if low == high else f"{low}..{high}"
            lines.append(f"status: expected {case.status}, got {got}")
    elif status != case.status:
        lines.append(f"status: expected {case.status}, got {status}")
    lines += _output_problems(case.output, output)
    if errors:
        lines.append("wrote to standard error: " + show(errors))
    expected = {same_name(name): data for name, data in case.files_after().items()}
    for name in sorted(set(expected) | set(files)):
        if name not in files:
            lines.append(f"file {name} is missing")
        elif name not in expected:
            lines.append(f"file {name} appeared: " + show(files[name][:32]))
        else:
            lines += _file_problems(name, expected[name], files[name])
    return lines


class Tally:
    """Counts results and prints each failing case: a line with its name, then the details."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def add(self, label: str, lines: list) -> None:
        if not lines:
            self.passed += 1
            return
        self.failed += 1
        print(f"FAIL {label}: {lines[0]}")
        for line in lines[1:]:
            print("    " + line)

    def finish(self) -> None:
        print(f"{self.passed} passed, {self.failed} failed")
        sys.stdout.flush()
        sys.exit(1 if self.failed else 0)
