# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Every C++ file of the tree is laid out as .clang-format says.

    python3 -m tests.package.clang_format SOURCE_DIR CLANG_FORMAT

Each file that git knows (*.cpp, *.h) goes through clang-format --dry-run: the files that
differ are named. Those of not_yet_formatted.txt, laid out by hand before the configuration
came, may differ; one of them that no longer differs, or is gone, is named too, so that the
list only shrinks.
"""

import pathlib
import subprocess
import sys

from tests.harness.results import Tally

PENDING = pathlib.Path(__file__).with_name("not_yet_formatted.txt")


def main() -> int:
    source, clang_format = pathlib.Path(sys.argv[1]), sys.argv[2]
    files = subprocess.run(["git", "-C", str(source), "ls-files", "*.cpp", "*.h"], check=True,
                           capture_output=True, text=True).stdout.split()
    pending = {line for line in PENDING.read_text().splitlines() if line and not line.startswith("#")}
    differ = {name for name in files
              if subprocess.run([clang_format, "--dry-run", "-Werror", name], cwd=source,
                                capture_output=True).returncode != 0}
    tally = Tally()
    tally.add(f"{len(files) - len(pending)} files laid out as .clang-format says",
              [f"{name} differs: clang-format -i {name}" for name in sorted(differ - pending)])
    tally.add(f"{PENDING.name} names only files that still differ",
              [f"{name}: now laid out, or gone; take it off the list"
               for name in sorted(pending - differ)])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
