#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs the end-to-end cases for Windows against tierfix.exe under wine.

    run_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

HELPER_FOLDER holds launch.exe (built from tests/windows). Each case runs in a fresh
temporary folder holding the case's files, with standard output going to a file and
standard input from /dev/null. The command line is the program's name in quotes followed
by the case's tail byte for byte: launch.exe reads the tail from a file and hands the whole
line to CreateProcessW, as a Windows shell would. A tail that holds a zero byte cannot be
given on Windows; such cases must leave "windows" out of their targets.
"""

import os
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from cases import cases_for  # noqa: E402
from harness import Tally, lay_out, problems, read_folder  # noqa: E402
from wine import Wine, running, windows_path  # noqa: E402

RUN_TIMEOUT = 30  # seconds; only a hung program gets near it


def read_only_files(case, folder: pathlib.Path):
    """The case's files can be read but not written (the wineserver, which opens them,
    obeys file modes also as root: see wine.py)."""
    paths = [folder / name for name in case.files or {}]
    for path in paths:
        path.chmod(0o444)

    def undo():
        for path in paths:
            path.chmod(0o644)

    return undo


SETUPS = {"readonly": read_only_files}


# Under a heavily loaded machine wine itself now and then fails to start a process: status 1
# with nothing written, where tierfix.exe ends with 0 or 255 and launch.exe says why it could
# not start the program. Such a run is made once more, in a fresh folder.
WINE_DID_NOT_START = 1


def run(wine: Wine, program: pathlib.Path, launcher: pathlib.Path, case, launcher_args=lambda folder: []) -> list:
    """Runs the case; `launcher_args` gives the arguments that come before the tail file's for
    the case's folder (a launcher of another kind may take more)."""
    if b"\0" in case.tail:
        return ["a Windows command line cannot hold a zero byte"]
    ran = run_once(wine, program, launcher, case, launcher_args)
    if isinstance(ran, tuple) and ran == (WINE_DID_NOT_START, b"", b"", dict(case.files or {})):
        ran = run_once(wine, program, launcher, case, launcher_args)
    if isinstance(ran, list):
        return ran
    status, output, errors, files = ran
    return problems(case, output, status, files, errors)


def run_once(wine: Wine, program: pathlib.Path, launcher: pathlib.Path, case, launcher_args):
    """One run in a folder of its own: (status, output, errors, files after), or a list with
    one problem."""
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-") as temp:
        folder = pathlib.Path(temp) / "work"
        folder.mkdir()
        lay_out(folder, case.files)
        undo = SETUPS[case.setup](case, folder) if case.setup is not None else None
        tail_file = pathlib.Path(temp) / "tail"
        tail_file.write_bytes(case.tail)
        output_path = pathlib.Path(temp) / "stdout"
        try:
            with open(output_path, "wb") as output:
                finished = wine.run([launcher, *launcher_args(folder), windows_path(tail_file), windows_path(program)],
                                    cwd=folder, env=dict(case.env or {}), stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            return [f"did not end within {RUN_TIMEOUT} s"]
        finally:
            if undo is not None:
                undo()
        return finished.returncode, output_path.read_bytes(), finished.stderr, read_folder(folder)


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit("usage: run_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(sys.argv[1]).resolve()
    launcher = pathlib.Path(sys.argv[2]).resolve() / "launch.exe"
    tally = Tally()
    with running(sys.argv[3]) as wine:
        for case in cases_for("windows"):
            tally.add(case.name, run(wine, program, launcher, case))
    tally.finish()


if __name__ == "__main__":
    main()
