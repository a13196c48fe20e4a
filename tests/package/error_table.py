# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The error table is written once, in docs/errors.md; the manual page and the archives'
read-mes hold it word for word, and it names only messages the program prints.

    python3 -m tests.package.error_table SOURCE_DIR

Each copy must hold the block this script makes from the table for it: roff entries for the
manual page, 79-column text for the read-mes (archive_text.cmake adds only the version and
the line ends). On a difference it prints the block to paste. A message must be a text of
the program's catalogue (services/error_report.cpp) whose number the services raise
(services/error_codes.h).
"""

import pathlib
import re
import sys
import textwrap

from tests.harness.results import Tally

HEADER = "| message | what happened | what to do |"
READ_ME_WIDTH = 79  # the last column of an 80-column DOS screen stays free
READ_ME_INDENT = 3
READ_ME_TEXT_COLUMN = 27  # where the explanation starts, after the message
MANUAL_WIDTH = 78  # mandoc warns of a source line of more than 80 bytes


def table_rows(errors_md: str) -> list:
    """(messages, explanation) for each row: the messages of the first cell, split at
    commas, and the other two cells as one text."""
    lines = errors_md.splitlines()
    start = lines.index(HEADER) + 2  # past the header and its rule
    rows = []
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if len(cells) != 3:
            raise ValueError(f"docs/errors.md: a row without three cells: {line}")
        rows.append((cells[0].split(", "), f"{cells[1]} {cells[2]}"))
    return rows


def plain(text: str) -> str:
    return text.replace("`", "")


def read_me_block(rows: list) -> str:
    indent = " " * READ_ME_INDENT
    hang = " " * READ_ME_TEXT_COLUMN
    blocks = []
    for messages, explanation in rows:
        name = ", ".join(messages)
        body = textwrap.wrap(plain(explanation), READ_ME_WIDTH - READ_ME_TEXT_COLUMN,
                             break_long_words=False, break_on_hyphens=False)
        if len(indent + name) < READ_ME_TEXT_COLUMN - 1:
            lines = [(indent + name).ljust(READ_ME_TEXT_COLUMN) + body[0]]
        else:  # the messages on lines of their own, none of them broken
            lines = [indent + messages[0]]
            for message in messages[1:]:
                if len(f"{lines[-1]}, {message},") <= READ_ME_WIDTH:
                    lines[-1] += f", {message}"
                else:
                    lines[-1] += ","
                    lines.append(indent + message)
            lines.append(hang + body[0])
        lines += [hang + line for line in body[1:]]
        blocks.append("\n".join(lines) + "\n")
    return "\n".join(blocks)


def roff(text: str) -> str:
    """Markdown's code spans in bold, and a minus or hyphen as one to type."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)


def manual_block(rows: list) -> str:
    """One .TP entry a row, each sentence on lines of its own, none read as a request."""
    lines = []
    for messages, explanation in rows:
        lines += [".TP", ".B " + roff(", ".join(messages))]
        for sentence in re.split(r"(?<=\.) (?=[A-Z(])", explanation):
            for line in textwrap.wrap(roff(sentence), MANUAL_WIDTH, break_long_words=False,
                                      break_on_hyphens=False):
                lines.append("\\&" + line if line[:1] in (".", "'") else line)
    return "\n".join(lines) + "\n"


def printed_messages(source: pathlib.Path) -> set:
    """The catalogue's texts of the run-time error numbers that the services raise: the
    entries named by a number's constant (services/error_codes.h); an entry of a number that
    nothing raises is given by its id alone."""
    raised = set(re.findall(r"RuntimeError (\w+) = \d+;", (source / "services/error_codes.h").read_text()))
    catalogue = re.findall(r'\{inClass\(runtime_error::(\w+)\), "([^"]*)"\}',
                           (source / "services/error_report.cpp").read_text())
    return {text for name, text in catalogue if name in raised}


def main() -> int:
    source = pathlib.Path(sys.argv[1])
    rows = table_rows((source / "docs/errors.md").read_text(encoding="utf-8"))
    tally = Tally()
    messages = [message for names, _ in rows for message in names]
    printed = printed_messages(source)
    problems = [] if printed else ["no message found in services/error_report.cpp"]
    problems += [f"{message!r} is no message that the program prints"
                 for message in messages if message not in printed]
    problems += [f"{message!r} stands in more than one row"
                 for message in set(messages) if messages.count(message) > 1]
    problems += [f"a character other than ASCII in {explanation!r}"
                 for _, explanation in rows if not explanation.isascii()]
    tally.add(f"docs/errors.md: {len(messages)} messages of the program's catalogue", problems)
    copies = {"packaging/tierfix.1": manual_block(rows),
              "packaging/TIERFIX.TXT": read_me_block(rows),
              "packaging/README.TXT": read_me_block(rows)}
    for name, block in copies.items():
        held = block in (source / name).read_text(encoding="utf-8")
        tally.add(f"{name} holds the table", [] if held else
                  [f"it should read, as made from docs/errors.md:\n{block}"])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
