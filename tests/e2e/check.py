# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""How a run differs from its case, told in readable lines: what every target's runner
compares once it has read the run back."""

from tests.e2e.cases import Case, Pattern, output_matches, show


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
