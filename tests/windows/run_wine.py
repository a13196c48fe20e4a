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
given on Windows; such cases must leave "windows" out of their targets. A case's setup
arranges its folder (SETUPS) or how launch.exe starts the program (LAUNCHER_OPTIONS).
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
from waiting import LIMIT  # noqa: E402
from wine import Wine, running, until_started, windows_path  # noqa: E402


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

# Arrangements that launch.exe makes: the program is started without a standard handle.
LAUNCHER_OPTIONS = {"closed_stdin": ["--without-handle", "0"], "closed_stdout": ["--without-handle", "1"],
                    "closed_stderr": ["--without-handle", "2"]}


def run(wine: Wine, program: pathlib.Path, launcher: pathlib.Path, case, launcher_args=lambda folder: []) -> list:
    """Runs the case; `launcher_args` gives the arguments that come before the tail file's for
    the case's folder (a launcher of another kind may take more)."""
    if b"\0" in case.tail:
        return ["a Windows command line cannot hold a zero byte"]
    # A run that wine failed to start (see wine.py) left the files as they were; it is made
    # again in a fresh folder.
    ran = until_started(lambda: run_once(wine, program, launcher, case, launcher_args),
                        lambda ran: ran[:3] if isinstance(ran, tuple) and ran[3] == dict(case.files or {}) else None)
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
        undo = SETUPS[case.setup](case, folder) if case.setup in SETUPS else None
        tail_file = pathlib.Path(temp) / "tail"
        tail_file.write_bytes(case.tail)
        output_path = pathlib.Path(temp) / "stdout"
        try:
            with open(output_path, "wb") as output:
                finished = wine.run([launcher, *LAUNCHER_OPTIONS.get(case.setup, []), *launcher_args(folder),
                                     windows_path(tail_file), windows_path(program)],
                                    cwd=folder, env=dict(case.env or {}), stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.PIPE, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            return [f"did not end within {LIMIT:g} s"]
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
