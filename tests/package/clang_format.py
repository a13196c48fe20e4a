# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Every C++ file of the tree is laid out as .clang-format says.

    python3 -m tests.package.clang_format SOURCE_DIR CLANG_FORMAT

Each file that git knows (*.cpp, *.h) goes through clang-format --dry-run: the files that
differ are named, with the command that lays them out.
"""

import pathlib
import subprocess
import sys

from tests.harness.results import Tally


def main() -> int:
    source, clang_format = pathlib.Path(sys.argv[1]), sys.argv[2]
    files = subprocess.run(["git", "-C", str(source), "ls-files", "*.cpp", "*.h"], check=True,
                           capture_output=True, text=True).stdout.split()
    differ = {name for name in files
              if subprocess.run([clang_format, "--dry-run", "-Werror", name], cwd=source,
                                capture_output=True).returncode != 0}
    tally = Tally()
    tally.add(f"{len(files)} files laid out as .clang-format says",
              [f"{name} differs: clang-format -i {name}" for name in sorted(differ)])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
