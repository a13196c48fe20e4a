# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Every path that README.md, CONTRIBUTING.md and docs/ name is there: in the source tree, or made by the build
or by the tests.

    python3 -m tests.package.doc_paths SOURCE_DIR BUILD_DIR

A path is a code span or a link target. A link is read from the text's own folder; a code span
from the tree's root when it begins with one of the root's entries (`tests/`, `docs/...`),
and from BUILD_DIR when it begins with `build/`. Other code spans (a file inside a package, a
folder named within a list) are not paths of the tree. A `*` or a `<placeholder>` in a path
stands for any name;
what the package target or a test makes is in MADE_LATER.
"""

import pathlib
import re
import sys

from tests.harness.results import Tally

# Made after the build: by `cmake --build build --target package`, or by the test named.
MADE_LATER = {
    "build/tierfix-page.png": "page_chromium",
    "build/tests/windows/wine-prefix": "wine_start",
    "build/fuzz": "fuzz_short",
    "build/fuzz/artifacts/": "fuzz_short, for a crash it finds",
}
PACKAGE_NAME = re.compile(r"build/tierfix[-_][^/]*\.(deb|zip)$")


def named_paths(text: str) -> list:
    """(path, is_link) for each code span and link target that may be a path."""
    text = re.sub(r"^ {4}.*$", "", text, flags=re.MULTILINE)  # commands to type, not names
    links = [(target, True) for target in re.findall(r"\]\(([^)#\s]+)", text)
             if not re.match(r"[a-z]+:", target)]
    spans = [(span, False) for span in re.findall(r"`([^`\s]+)`", text)]
    return links + spans


def there(path: str, base: pathlib.Path) -> bool:
    path = re.sub(r"<[^>]*>", "*", path).rstrip("/")
    if "*" in path:
        return any(base.glob(path))
    return (base / path).exists()


def main() -> int:
    source, build = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    roots = {entry.name for entry in source.iterdir()} - {"build", ".git", ".tools"}
    tally = Tally()
    for text in [source / "README.md", source / "CONTRIBUTING.md", *sorted((source / "docs").glob("*.md"))]:
        problems = []
        for path, is_link in named_paths(text.read_text(encoding="utf-8")):
            if is_link:
                found = there(path, text.parent)
            elif path.startswith("build/"):
                found = (path in MADE_LATER or PACKAGE_NAME.match(path)
                         or there(path[len("build/"):], build))
            elif path.split("/")[0] in roots:
                found = there(path, source)
            else:
                continue
            if not found:
                problems.append(f"{path}: not in the tree" + ("" if not path.startswith("build/")
                                                              else " nor made by the build"))
        tally.add(f"{text.relative_to(source)} names only paths that are there", sorted(set(problems)))
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
