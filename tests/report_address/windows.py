# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The address in tierfix.exe's run-time error report, under wine: each call site of the
tool reports its own address, and the code base stays the same for every run (the checks of
linux.py, on the Windows program).

    python3 -m tests.report_address.windows TIERFIX_EXE TIERFIX_EXE_WITH_SYMBOLS HELPER_FOLDER WINE_PREFIX

The report's base is the 64 KiB unit in which the program image lies, its offset the return
point's distance from the image's start. TIERFIX_EXE_WITH_SYMBOLS is the same image before
it was stripped: its disassembly names the functions, and its code must be the code of
TIERFIX_EXE byte for byte.
"""

import pathlib
import re
import subprocess
import sys
import tempfile

from tests.harness.disassembly import by_offset, disassembly
from tests.harness.results import report_problems
from tests.harness.saves import SAVE, SAVE_NAME
from tests.harness.waiting import LIMIT
from tests.report_address.calls import CASES, site_problems
from tests.targets.windows.wine import I386, pe_machine, running, until_started, windows_path


def objdump(program) -> str:
    """mingw-w64's objdump for the program's processor."""
    return ("i686" if pe_machine(pathlib.Path(program)) == I386 else "x86_64") + "-w64-mingw32-objdump"


def image_base(program) -> int:
    header = subprocess.run([objdump(program), "-p", str(program)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)$", header, re.MULTILINE).group(1), 16)


def code(program) -> bytes:
    """The contents of the program's code section."""
    with tempfile.NamedTemporaryFile() as out:
        subprocess.run([objdump(program).replace("objdump", "objcopy"), "-O", "binary", "-j", ".text", str(program), out.name],
                       check=True)
        return pathlib.Path(out.name).read_bytes()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: python3 -m tests.report_address.windows TIERFIX_EXE TIERFIX_EXE_WITH_SYMBOLS HELPER_FOLDER WINE_PREFIX")
    program, with_symbols, helpers = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
    problems = []
    if code(program) != code(with_symbols):
        problems.append(f"{with_symbols} holds other code than {program}")
    image = image_base(with_symbols)
    points = by_offset(disassembly(with_symbols, []), image)
    bases = set()
    with running(sys.argv[4]) as wine:
        with tempfile.TemporaryDirectory(prefix="tierfix-wine-address-") as temp:
            folder = pathlib.Path(temp)
            for case in CASES:
                (folder / SAVE_NAME).write_bytes(SAVE)
                tail = folder.parent / (folder.name + ".tail")
                tail.write_bytes(case[0].encode())
                try:
                    run = until_started(
                        lambda: wine.run([helpers / "launch.exe", windows_path(tail), windows_path(program)],
                                         cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=LIMIT),
                        lambda run: (run.returncode, run.stdout, run.stderr))
                finally:
                    tail.unlink()
                found, base = site_problems(f"windows {case[0]!r}", run.stdout, case, points)
                problems += found
                bases.add(base)
    if bases != {(image >> 16) & 0xFFFF}:
        problems.append(f"bases {sorted(b for b in bases if b is not None)}: one, the image's at {image:X}, "
                        "was expected")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
