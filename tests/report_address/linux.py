# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The address in the run-time error report of the Linux program: it names the tool's own
call into the failing service.

    python3 -m tests.report_address.linux TIERFIX

Each case makes a different call of the tool fail. The address "BASE:OFFSET" of its report
must be the return point of that call: in the disassembly (objdump) of the program, the
instruction before it is a call of the named service, inside the named function of the
tool. The base stands for the tool's code: the program image's address above 64 KiB (where
the image lies at a fixed place). TIERFIX.COM's report is checked the same way by dos.py.

For a build for another processor, TIERFIX_EMULATOR (see tests.targets.linux.emulator) runs
it and TIERFIX_BINUTILS is the prefix of its objdump and nm ("aarch64-linux-gnu-").
"""

import pathlib
import subprocess
import sys
import tempfile

from tests.harness.disassembly import by_offset, disassembly, symbol
from tests.harness.results import report_problems
from tests.harness.saves import SAVE, SAVE_NAME
from tests.harness.waiting import LIMIT
from tests.report_address.calls import CASES, site_problems
from tests.targets.linux import emulator

EM_ARM = 40  # 32-bit ARM in the ELF header


def linux_problems(program):
    image = symbol(program, "__executable_start")
    # A position-independent build (the sanitizers') lies where the system puts it.
    header = program.read_bytes()[:20]
    fixed_image = int.from_bytes(header[16:18], "little") == 2  # ELF type EXEC
    thumb = int.from_bytes(header[18:20], "little") == EM_ARM
    # The offset counts from the image's start, in 16 bits.
    points = by_offset(disassembly(program, []), image)
    problems = []
    with tempfile.TemporaryDirectory(prefix="tierfix-address-") as folder:
        for case in CASES:
            (pathlib.Path(folder) / SAVE_NAME).write_bytes(SAVE)
            run = subprocess.run([*emulator(), str(program), *case[0].split()], cwd=folder, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=LIMIT)
            found, base = site_problems(f"linux {case[0]!r}", run.stdout, case, points, thumb)
            problems += found
            if fixed_image and base is not None and base != (image >> 16) & 0xFFFF:
                problems.append(f"linux {case[0]!r}: base {base:04X}, the image lies at {image:X}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.report_address.linux TIERFIX")
    return report_problems(linux_problems(pathlib.Path(sys.argv[1]).resolve()))


if __name__ == "__main__":
    sys.exit(main())
