# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The five texts that tell a user how to run the tool (README.md, docs/usage.md, the manual
page and the two archives' read-mes) are written by hand, each for its reader; what they say
of the program's behaviour must be the same in each, and the same as the program's.

    python3 -m tests.package.usage_prose SOURCE_DIR

Each text, read as plain text (Markdown's code marks and roff's font requests left out),
must say the rule of the name and the range of the level in the same words, and show a
patch's output lines as the program writes them (tests/e2e/cases.py), in order, each at the
start of a line of a block (its explanation may follow after two blanks). A text that shows
the usage text shows it whole, as the program writes it.
"""

import pathlib
import re
import sys

from tests.e2e.cases import USAGE, patch_output
from tests.harness.results import Tally

TEXTS = ("README.md", "docs/usage.md", "packaging/tierfix.1", "packaging/TIERFIX.TXT",
         "packaging/README.TXT")
# What every text says, in these words.
FACTS = ("begin with ROVAKE and end with .GAM", "1 to 69")
# The texts that show the usage text.
SHOW_USAGE = ("README.md", "packaging/tierfix.1")


def roff_lines(text: str) -> list:
    """The manual page's lines as a reader sees them: the font requests give their
    arguments (.BR and .RB joined without blanks), other requests and \\& give nothing."""
    lines = []
    for line in text.splitlines():
        line = line.replace("\\&", "").replace("\\-", "-").replace("\\e", "\\")
        if line.startswith((".B ", ".I ")):
            line = line[3:].strip('"')
        elif line.startswith((".BR ", ".RB ", ".IR ", ".RI ")):
            line = "".join(part.strip('"') for part in re.findall(r'"[^"]*"|\S+', line[4:]))
        elif line.startswith(".") or line.startswith("'"):
            continue
        lines.append(line)
    return lines


def plain_lines(name: str, text: str) -> list:
    if name.endswith(".1"):
        return roff_lines(text)
    return [line.replace("`", "") for line in text.splitlines()]


def shown_in_order(wanted: list, lines: list) -> bool:
    """Whether the lines begin, one after another, with the wanted ones after an indent."""
    found = 0
    for line in lines:
        if found == len(wanted):
            break
        for indent in range(0, 8):
            rest = line[indent:]
            if line[:indent].strip() == "" and rest.startswith(wanted[found]):
                after = rest[len(wanted[found]):]
                if after == "" or after.startswith("  "):
                    found += 1
                    break
    return found == len(wanted)


def main() -> int:
    source = pathlib.Path(sys.argv[1])
    # The lines that hold something; a number's item ends in a blank, which no text shows.
    patch = [line.rstrip() for line in patch_output(3, 69).decode().split("\r\n") if line.strip()]
    usage = [line.rstrip() for line in USAGE.decode().split("\r\n") if line.strip()]
    tally = Tally()
    for name in TEXTS:
        lines = plain_lines(name, (source / name).read_text(encoding="utf-8"))
        words = " ".join(" ".join(lines).split())
        problems = [f"does not say {fact!r}" for fact in FACTS if fact not in words]
        if not shown_in_order(patch, lines):
            problems.append("does not show the patch's lines as the program writes them:\n" +
                            "\n".join(patch))
        if name in SHOW_USAGE and not shown_in_order(usage, lines):
            problems.append("does not show the usage text as the program writes it:\n" + "\n".join(usage))
        tally.add(f"{name} says what the program does", problems)
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
