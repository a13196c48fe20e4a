#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs one DOS test program in DOSBox and ends with its exit status (0 or 1), after
printing what it wrote to standard output.

    run_program.py COM_FILE
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))

from waiting import LIMIT  # noqa: E402
CONF = "[sdl]\noutput=surface\n[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: run_program.py COM_FILE")
    com = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="tierfix-dosprog-") as temp:
        base = pathlib.Path(temp)
        drive = base / "C"
        drive.mkdir()
        (base / "home").mkdir()
        shutil.copyfile(com, drive / "TEST.COM")
        (drive / "RUN.BAT").write_bytes(b"\r\n".join([
            b"@ECHO OFF", b"TEST.COM >OUT.TXT",
            b"IF ERRORLEVEL 1 GOTO FAILED", b"ECHO 0 >RC.TXT", b"GOTO DONE",
            b":FAILED", b"ECHO 1 >RC.TXT", b":DONE", b"EXIT", b""]))
        (base / "dosbox.conf").write_text(CONF)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(base / "home"),
               "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
        subprocess.run(["timeout", "-k", "5", f"{LIMIT:g}", "dosbox", "-conf", str(base / "dosbox.conf"),
                        "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT"],
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = drive / "OUT.TXT"
        sys.stdout.write(out.read_bytes().decode("latin-1") if out.exists() else "")
        rc = drive / "RC.TXT"
        if not rc.exists():
            print(f"{com.name}: no status recorded (DOSBox stopped early or did not start)")
            sys.exit(1)
        sys.exit(int(rc.read_text().split()[0]))


if __name__ == "__main__":
    main()
