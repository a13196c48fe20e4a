# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The version is set once, by project() in CMakeLists.txt, which the packages take; the
texts that name it by hand follow it.

    python3 -m tests.package.version SOURCE_DIR VERSION

The manual page's title line and the changelog's newest entry give VERSION, and every
package file name in README.md and docs/ (tierfix_VERSION_ARCH.deb, tierfix-VERSION-dos.zip)
has it.
"""

import pathlib
import re
import sys

from tests.harness.results import Tally


def main() -> int:
    source, version = pathlib.Path(sys.argv[1]), sys.argv[2]
    tally = Tally()
    manual = (source / "packaging/tierfix.1").read_text(encoding="utf-8")
    title = next((line for line in manual.splitlines() if line.startswith(".TH ")), "")
    tally.add("the manual page's title", [] if f'"tierfix {version}"' in title else
              [f"{title!r} does not name tierfix {version}"])
    newest = (source / "packaging/changelog").read_text(encoding="utf-8").splitlines()[0]
    tally.add("the changelog's newest entry", [] if newest.startswith(f"tierfix ({version})") else
              [f"{newest!r} is not of tierfix ({version})"])
    for text in [source / "README.md", *sorted((source / "docs").glob("*.md"))]:
        named = set(re.findall(r"tierfix[_-](\d+\.\d+\.\d+)[_-]", text.read_text(encoding="utf-8")))
        tally.add(f"{text.relative_to(source)}: the packages' names",
                  [f"names version {other}" for other in sorted(named - {version})])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
