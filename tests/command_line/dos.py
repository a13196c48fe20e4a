# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Names typed to TIERFIX.COM under a DOS with a double-byte character set: DOSBox-X in its
Japanese DOS/V mode (code page 932), which names its lead bytes through INT 21h function
6300h. A trail byte is never upper-cased, so the name typed is the entry patched, never the
twin that upper-casing its trail byte would name; the names on the folder that DOSBox-X
mounts are in UTF-8.

    python3 -m tests.command_line.dos COM_FILE

Ends with status 77 when DOSBox-X cannot run here.
"""

import pathlib
import shutil
import sys
import tempfile

from tests.e2e.cases import patch_output
from tests.harness.files import lay_out, read_folder
from tests.harness.results import Tally
from tests.harness.saves import SAVE, SAVE_LEVEL, patched
from tests.targets.dos.engines import SKIPPED, DOSBoxX


class DosV(DOSBoxX):
    CONF = DOSBoxX.CONF.replace("[cpu]\n", "[dosv]\ndosv=jp\n[cpu]\n")


LEVEL = 5
TWIN_LEVEL = 9
# (name, the name typed in code page 932, the files before, the file that must be patched).
CASES = [
    # テ is 83 65: upper-cased byte by byte it became ウ (83 45), its twin's name.
    ("trail_byte_is_a_letter", "ROVAKEテ.GAM", {"ROVAKEテ.GAM": SAVE, "ROVAKEウ.GAM": patched(SAVE, TWIN_LEVEL)},
     "ROVAKEテ.GAM"),
    ("lower_case_around_it", "rovakeテ.gam", {"ROVAKEテ.GAM": SAVE, "ROVAKEウ.GAM": patched(SAVE, TWIN_LEVEL)},
     "ROVAKEテ.GAM"),
    ("single_byte_name", "ROVAKE00.GAM", {"ROVAKE00.GAM": SAVE}, "ROVAKE00.GAM"),
]


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.command_line.dos COM_FILE")
    engine = DosV()
    reason = engine.unavailable()
    if reason:
        print(f"skipped: {reason}")
        return SKIPPED
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-dosv-") as base:
        drive = pathlib.Path(base) / "drive"
        lines = []
        for n, (name, typed, files, _target) in enumerate(CASES, 1):
            lay_out(drive / f"R{n}", files)
            lines += [b"CD \\R%d" % n, b"\\TIERFIX.COM " + typed.encode("cp932") + b" %d >\\OUT%d.TXT" % (LEVEL, n),
                      b"CD \\"]
        shutil.copy(sys.argv[1], drive / "TIERFIX.COM")
        note = engine.run(drive, lines)
        if note:
            tally.add("DOSBox-X in DOS/V mode", [note])
            return tally.status()
        for n, (name, typed, files, target) in enumerate(CASES, 1):
            problems = []
            output = (drive / f"OUT{n}.TXT").read_bytes() if (drive / f"OUT{n}.TXT").exists() else None
            if output != patch_output(SAVE_LEVEL, LEVEL):
                problems.append(f"output {output!r}")
            expected = dict(files, **{target: patched(SAVE, LEVEL)})
            after = read_folder(drive / f"R{n}")
            for entry in sorted(set(expected) | set(after)):
                if expected.get(entry) != after.get(entry):
                    problems.append(f"entry {entry}: " + ("appeared" if entry not in files else "changed"
                                                          if entry != target else "not patched"))
            tally.add(f"{name} {typed}", problems)
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
