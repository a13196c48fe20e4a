# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The report's address on TIERFIX.COM: the cases of calls.py in one DOSBox run, against
the disassembly of TIERFIX.elf beside it; the base must be the program's segment, the same
in every run.

    python3 -m tests.report_address.dos TIERFIX.COM
"""

import pathlib
import shutil
import sys
import tempfile

from tests.harness.disassembly import by_offset, disassembly
from tests.harness.results import report_problems
from tests.harness.saves import SAVE, SAVE_NAME
from tests.report_address.calls import CASES, site_problems
from tests.targets.dos.engines import DOSBox


def dos_problems(com_file):
    elf = com_file.with_suffix(".elf")
    points = by_offset(disassembly(elf, ["-Mi8086"]), 0)  # linked at its offsets in the segment
    base_folder = pathlib.Path(tempfile.mkdtemp(prefix="tierfix-address-"))
    try:
        drive = base_folder / "C"
        drive.mkdir()
        shutil.copyfile(com_file, drive / "TIERFIX.COM")
        lines = [b"@ECHO OFF"]
        for n, case in enumerate(CASES):
            (drive / f"C{n}").mkdir()
            (drive / f"C{n}" / SAVE_NAME).write_bytes(SAVE)
            tail = case[0].encode().replace(b"%", b"%%")  # a batch line's "%%" gives "%"
            lines += [b"CD \\C%d" % n, b"\\TIERFIX.COM" + tail + b" >OUT.TXT", b"CD \\"]
        note = DOSBox().run(drive, lines)
        problems = [note] if note else []
        bases = set()
        for n, case in enumerate(CASES):
            out = drive / f"C{n}" / "OUT.TXT"
            output = out.read_bytes() if out.exists() else b""
            found, base = site_problems(f"dos {case[0]!r}", output, case, points)
            problems += found
            bases.add(base)
        if len(bases) != 1 or None in bases or 0 in bases:
            problems.append(f"dos: bases {sorted(b for b in bases if b is not None)}: one segment, "
                            "the program's, was expected")
        return problems
    finally:
        shutil.rmtree(base_folder, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.report_address.dos TIERFIX.COM")
    return report_problems(dos_problems(pathlib.Path(sys.argv[1]).resolve()))


if __name__ == "__main__":
    sys.exit(main())
