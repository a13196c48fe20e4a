# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""TIERFIX.COM on processors older than the 386 it needs, in DOSBox-X (cputype=8086 and
286, and 386 to compare): the start-up message R6005 and status 255 instead of a hang,
and the save file untouched; on a DOS older than 2.0 nothing at all, as there on any
processor.

    python3 -m tests.processor_check.dos COM_FILE

The test helpers are 386 programs too, so with standard output the console only the status,
the end of the run (no hang) and the save file are checked. Ends with status 77 when
DOSBox-X cannot run here.
"""

import pathlib
import shutil
import sys
import tempfile

from tests.e2e.cases import SAVE, SAVE_NAME, USAGE, patched, show
from tests.harness.results import Tally
from tests.targets.dos.engines import SKIPPED, available

MESSAGE = b"\r\nrun-time error R6005\r\n- 386 or later required"
PATCH_TAIL = b" ROVAKE00.GAM 69"

# (name, batch lines before the run, tail, redirected, expected output or None for the
# console, expected status, expected save file afterwards), for each processor.
OLD_PROCESSOR = [
    ("redirected", [], PATCH_TAIL, True, MESSAGE, 255, SAVE),
    ("usage_redirected", [], b"", True, MESSAGE, 255, SAVE),
    ("console", [], PATCH_TAIL, False, None, 255, SAVE),
    # The old-style end gives no return code: DOS then reports 0.
    ("dos_1_10", [b"VER SET 1 10"], PATCH_TAIL, True, b"", 0, SAVE),
    ("dos_2_0", [b"VER SET 2 0"], PATCH_TAIL, True, MESSAGE, 255, SAVE),
]
RUNS = {
    "8086": OLD_PROCESSOR,
    "286": OLD_PROCESSOR,
    "386": [("redirected", [], PATCH_TAIL, True, b"Level was    :  3 \r\n\r\nLevel is now :  69 \r\n 69 \r\n\r\n"
             b"Ready.\r\n\r\n", 0, patched(SAVE, 69)),
            ("usage_redirected", [], b"", True, USAGE, 0, SAVE)],
}


def batch(runs) -> list:
    lines = []
    for n, (name, before, tail, redirected, _out, _status, _save) in enumerate(runs, 1):
        tag = b"R%d" % n
        lines += [b"CD \\" + tag] + before
        lines.append(b"\\TIERFIX.COM" + tail + (b">\\OUT\\" + tag + b".TXT" if redirected else b""))
        lines += [b"IF ERRORLEVEL 255 GOTO %s_255" % tag, b"IF ERRORLEVEL 1 GOTO %s_1" % tag,
                  b"ECHO 0 >\\RC\\%s.TXT" % tag, b"GOTO %s_END" % tag,
                  b":%s_1" % tag, b"ECHO 1 >\\RC\\%s.TXT" % tag, b"GOTO %s_END" % tag,
                  b":%s_255" % tag, b"ECHO 255 >\\RC\\%s.TXT" % tag,
                  b":%s_END" % tag, b"VER SET 5 0", b"CD \\"]
    return lines


def check(processor, runs, drive, tally) -> None:
    for n, (name, _before, _tail, redirected, output, status, save) in enumerate(runs, 1):
        tag = "R%d" % n
        problems = []
        rc = drive / "RC" / (tag + ".TXT")
        got_status = int(rc.read_text().split()[0]) if rc.exists() else None
        if got_status != status:
            problems.append(f"status {got_status}, expected {status}")
        if redirected:
            out = drive / "OUT" / (tag + ".TXT")
            got = out.read_bytes() if out.exists() else b""
            if got != output:
                problems.append(f"output {show(got)}, expected {show(output)}")
        got_save = (drive / tag / SAVE_NAME).read_bytes() if (drive / tag / SAVE_NAME).exists() else None
        if got_save != save:
            problems.append("the save file changed" if got_save else "the save file is gone")
        tally.add(f"{processor}_{name}", problems)


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.processor_check.dos COM_FILE")
    engine = available("dosbox_x")
    if engine is None:
        return SKIPPED
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-cpu-") as temp:
        for processor, runs in RUNS.items():
            drive = pathlib.Path(temp) / processor
            for sub in ("OUT", "RC"):
                (drive / sub).mkdir(parents=True)
            shutil.copyfile(sys.argv[1], drive / "TIERFIX.COM")
            for n in range(1, len(runs) + 1):
                (drive / ("R%d" % n)).mkdir()
                (drive / ("R%d" % n) / SAVE_NAME).write_bytes(SAVE)
            note = engine.run(drive, batch(runs), processor=processor)
            if note:
                print(note)
            check(processor, runs, drive, tally)
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
