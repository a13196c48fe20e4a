# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Runs the end-to-end cases (cases.py) against one target, through its adapter in
tests/targets, which runs the cases whose needs it has the abilities for:

    python3 -m tests.e2e.run linux TIERFIX_BINARY
    python3 -m tests.e2e.run dos ENGINE COM_FILE|PACKAGE [HELPER_FOLDER]   (dosbox, dosbox_x, freedos)
    python3 -m tests.e2e.run windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX
    python3 -m tests.e2e.run page ENGINE TIERFIX_HTML                       (chromium, firefox, webkit)

Prints a line for each case, ok or FAIL with how it differs; ends with status 1 when any
failed (77 where the DOS engine cannot run here).
"""

import importlib
import sys

ADAPTERS = {"linux": "tests.targets.linux", "dos": "tests.targets.dos.run_cases",
            "windows": "tests.targets.windows.run_cases", "page": "tests.targets.page.run_cases"}


def main() -> None:
    if len(sys.argv) < 2 or sys.argv[1] not in ADAPTERS:
        sys.exit("usage: python3 -m tests.e2e.run {" + ",".join(ADAPTERS) + "} ARGUMENTS...")
    sys.exit(importlib.import_module(ADAPTERS[sys.argv[1]]).run_cases(sys.argv[2:]))


if __name__ == "__main__":
    main()
