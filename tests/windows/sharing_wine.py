#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The save file held open by another program, for reading, while tierfix.exe runs, under
wine (whose server keeps Windows's share modes).

    sharing_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

hold.exe opens the file with a share mode and runs tierfix.exe as launch.exe does (the
cases run as run_wine.py runs the shared table). Only Windows has share modes, so these
cases are not in the shared table.
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from cases import SAVE, SAVE_NAME, accepted, after_lines, failure, level_was, Case  # noqa: E402
from harness import Tally  # noqa: E402
from run_wine import run  # noqa: E402
from wine import running, windows_path  # noqa: E402

# (the holder's share mode, the case)
CASES = [
    # tierfix.exe lets others read the file it has open, so a reader that lets others write
    # stays and the patch is done.
    ("read-write", accepted("held_by_reader_sharing_all", b" ROVAKE00.GAM 69", 69)),
    # A reader that forbids writing: the file opens only for reading, as a read-only file.
    ("read", Case("held_by_reader_forbidding_write", b" ROVAKE00.GAM 69",
                  after_lines(level_was(3), "Path/File access error"), status=255, files={SAVE_NAME: SAVE})),
    # A holder that forbids every other open: the file is locked, as DOS's share modes say.
    ("none", failure("held_by_holder_forbidding_all", b" ROVAKE00.GAM 69", "Permission denied")),
]


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit("usage: sharing_wine.py TIERFIX_EXE HELPER_FOLDER WINE_PREFIX")
    program = pathlib.Path(sys.argv[1]).resolve()
    holder = pathlib.Path(sys.argv[2]).resolve() / "hold.exe"
    tally = Tally()
    with running(sys.argv[3]) as wine:
        for share, case in CASES:
            tally.add(case.name, run(wine, program, holder, case,
                                     lambda folder: [windows_path(folder / SAVE_NAME), share]))
    tally.finish()


if __name__ == "__main__":
    main()
