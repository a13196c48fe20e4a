# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The save file held open by another program, for reading, while tierfix.exe runs, under
wine (whose server keeps Windows's share modes).

    python3 -m tests.sharing.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

hold.exe opens the file with a share mode and runs tierfix.exe as launch.exe does (the
cases run as tests/targets/windows/run_cases.py runs the shared table). Only Windows has share modes, so these
cases are not in the shared table.
"""

import sys

from tests.e2e.cases import SAVE, SAVE_NAME, Case, accepted, after_lines, failure, level_was
from tests.targets.windows.run_cases import run
from tests.targets.windows.wine import run_with_helper, windows_path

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


def run_all(tally, wine, program, holder):
    for share, case in CASES:
        tally.add(case.name, run(wine, program, holder, case, lambda folder: [windows_path(folder / SAVE_NAME), share]))


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.sharing.windows", "hold.exe", run_all))
