# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""A program's disassembly (objdump) by the return points of its instructions, which the
report-address tests look up the reported address in. TIERFIX_BINUTILS, when set, is the
prefix of the objdump and nm for another processor's build ("aarch64-linux-gnu-")."""

import os
import re
import subprocess

BINUTILS = os.environ.get("TIERFIX_BINUTILS", "")


def disassembly(program, machine_options):
    """{address of an instruction: (the function it lies in, the instruction before it)}."""
    text = subprocess.run([BINUTILS + "objdump", "-d", "-C", "--no-show-raw-insn", *machine_options, str(program)],
                          capture_output=True, text=True, check=True).stdout
    after = {}
    function = None
    previous = None
    for line in text.splitlines():
        header = re.match(r"^([0-9a-f]+) <(.*)>:$", line)
        if header:
            function = header.group(2)
            previous = None
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(.*)$", line)
        if instruction:
            address = int(instruction.group(1), 16)
            if previous is not None:
                after[address] = (function, previous)
            previous = instruction.group(2)
    return after


def symbol(program, name):
    for line in subprocess.run([BINUTILS + "nm", str(program)], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    raise LookupError(f"{name} not in {program}")


def by_offset(after, start):
    """The return points by their 16-bit offset from `start`: {offset: [(function, instruction)]}."""
    points = {}
    for address, point in after.items():
        points.setdefault((address - start) & 0xFFFF, []).append(point)
    return points
