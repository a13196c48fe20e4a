# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The critical-error handler in real mode: CRITERR.COM (tests/targets/dos/critical_error_test.cpp)
calls it as DOS calls it, in DOSBox, and ends with status 0 or 1; this prints what it wrote
to standard output and ends with its status.

    python3 -m tests.critical_error.dos COM_FILE
"""

import pathlib
import shutil
import sys
import tempfile

from tests.targets.dos.engines import DOSBox


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.critical_error.dos COM_FILE")
    com = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="tierfix-dosprog-") as temp:
        drive = pathlib.Path(temp)
        shutil.copyfile(com, drive / "TEST.COM")
        note = DOSBox().run(drive, [b"@ECHO OFF", b"TEST.COM >OUT.TXT", b"IF ERRORLEVEL 1 GOTO FAILED",
                                    b"ECHO 0 >RC.TXT", b"GOTO DONE", b":FAILED", b"ECHO 1 >RC.TXT", b":DONE"])
        out = drive / "OUT.TXT"
        sys.stdout.write(out.read_bytes().decode("latin-1") if out.exists() else "")
        rc = drive / "RC.TXT"
        if not rc.exists():
            print(f"{com.name}: no status recorded ({note or 'DOSBox stopped early'})")
            sys.exit(1)
        sys.exit(int(rc.read_text().split()[0]))


if __name__ == "__main__":
    main()
