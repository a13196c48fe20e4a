# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs the end-to-end cases for Windows against tierfix.exe under wine.

    python3 -m tests.e2e.run windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

HELPER_FOLDER holds launch.exe (built from tests/targets/windows). Each case runs in a fresh
temporary folder holding the case's files, with standard output going to a file and
standard input from /dev/null. The command line is the program's name in quotes followed
by the case's tail byte for byte: launch.exe reads the tail from a file and hands the whole
line to CreateProcessW, as a Windows shell would. A tail that holds a zero byte cannot be
given on Windows; such cases need an ability that it lacks. A case's setup
arranges its folder (SETUPS) or how launch.exe starts the program (LAUNCHER_OPTIONS).
"""

import pathlib
import subprocess
import tempfile

from tests.e2e.cases import cases_for
from tests.e2e.check import problems
from tests.harness.files import lay_out, read_folder, read_only
from tests.harness.waiting import LIMIT
from tests.targets.windows import ABILITIES
from tests.targets.windows.wine import Wine, run_with_helper, until_started, windows_path

# The case's files can be read but not written (the wineserver, which opens them, obeys file
# modes also as root: see wine.py).
SETUPS = {"readonly": lambda case, folder: read_only(folder, case.files)}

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
        # The run starts in the folder of the case's one file.
        cwd = folder / pathlib.Path(*case.files).parent if case.setup == "in_the_save_folder" else folder
        tail_file = pathlib.Path(temp) / "tail"
        tail_file.write_bytes(case.tail)
        output_path = pathlib.Path(temp) / "stdout"
        try:
            with open(output_path, "wb") as output:
                finished = wine.run([launcher, *LAUNCHER_OPTIONS.get(case.setup, []), *launcher_args(folder),
                                     windows_path(tail_file), windows_path(program)],
                                    cwd=cwd, env=dict(case.env or {}), stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.PIPE, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            return [f"did not end within {LIMIT:g} s"]
        finally:
            if undo is not None:
                undo()
        return finished.returncode, output_path.read_bytes(), finished.stderr, read_folder(folder)


def run_cases(arguments: list) -> int:
    def run_all(tally, wine, program, launcher):
        for case in cases_for(ABILITIES):
            tally.add(case.name, run(wine, program, launcher, case))
    return run_with_helper(arguments, "tests.e2e.run windows", "launch.exe", run_all)
