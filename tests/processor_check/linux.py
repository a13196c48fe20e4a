# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""A program on processors older than the one it is built for (the 32-bit ARM program's
ARMv5TE, the 32-bit PC program's Pentium Pro), under qemu-user: the start-up message R6005
naming the oldest it runs on, and status 255 instead of an illegal instruction, and the
save file untouched; and, to compare, on the oldest processor it runs on, the patch as usual.

    python3 -m tests.processor_check.linux PROGRAM QEMU OLD_CPU,... OLDEST_CPU REQUIRED
"""

import pathlib
import subprocess
import sys
import tempfile

from tests.e2e.cases import SAVE, SAVE_LEVEL, SAVE_NAME, USAGE, patch_output, patched, show
from tests.harness.results import Tally
from tests.harness.waiting import LIMIT

def message(required: str) -> bytes:
    return f"\r\nrun-time error R6005\r\n- {required} or later required".encode()


# (name, arguments, expected output and status, and the save file afterwards), on an old
# processor (given the message) and on the oldest one the program runs on.
def old(required: str) -> list:
    return [("patch", [SAVE_NAME, "69"], message(required), 255, SAVE),
            ("usage", [], message(required), 255, SAVE)]


OLDEST = [("patch", [SAVE_NAME, "69"], patch_output(SAVE_LEVEL, 69), 0, patched(SAVE, 69)),
          ("usage", [], USAGE, 0, SAVE)]


def run_case(command: list, args: list, output: bytes, status: int, after: bytes) -> list:
    with tempfile.TemporaryDirectory(prefix="tierfix-cpu-") as name:
        folder = pathlib.Path(name)
        (folder / SAVE_NAME).write_bytes(SAVE)
        done = subprocess.run([*command, *args], cwd=folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=LIMIT)
        lines = []
        if done.returncode != status:
            lines.append(f"status {done.returncode}, expected {status}")
        if done.stdout != output:
            lines.append(f"output {show(done.stdout)}, expected {show(output)}")
        if done.stderr:
            lines.append(f"standard error {show(done.stderr)}")
        if (folder / SAVE_NAME).read_bytes() != after:
            lines.append("the save file is not as expected")
        if sorted(p.name for p in folder.iterdir()) != [SAVE_NAME]:
            lines.append(f"the folder holds {sorted(p.name for p in folder.iterdir())}")
        return lines


def main() -> None:
    if len(sys.argv) != 6:
        sys.exit("usage: python3 -m tests.processor_check.linux PROGRAM QEMU OLD_CPU,... OLDEST_CPU REQUIRED")
    program, qemu, old_cpus, oldest, required = sys.argv[1:]
    program = str(pathlib.Path(program).resolve())
    tally = Tally()
    for cpu, cases in [*((cpu, old(required)) for cpu in old_cpus.split(",")), (oldest, OLDEST)]:
        for name, args, output, status, after in cases:
            tally.add(f"{cpu} {name}", run_case([qemu, "-cpu", cpu, program], args, output, status, after))
    tally.finish()


if __name__ == "__main__":
    main()
