# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""One property of tierfix.exe under every code page that wine's console takes (single- and
double-byte, 65001): a name typed patches the entry of that name or is refused; it never
opens, patches or makes another entry. The names come from tests/fuzz/typed_names.py, drawn
from each code page's own characters, each beside its twins (the names that upper-casing a
trail byte would make) and ROVAKE00.GAM; a fixed seed keeps the run the same in CI, and
TIERFIX_NAMES_SEED draws others.

    python3 -m tests.command_line.typed_names TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Each name runs in a tmux pane, typed under its code page (`launch.exe --code-page N`), as the
command-line cases do.
"""

import os
import pathlib
import random
import sys
import tempfile

from tests.e2e.cases import SAVE, SAVE_NAME, patch_output
from tests.fuzz.typed_names import CODE_PAGES, names
from tests.harness.files import lay_out, read_folder
from tests.harness.saves import SAVE_LEVEL, patched
from tests.harness.tmux import serving
from tests.harness.waiting import LIMIT
from tests.targets.windows.wine import run_in_pane, run_with_helper, windows_path

NAMES_PER_CODE_PAGE = 6
LEVEL = 5
LAUNCH_REFUSED_CODE_PAGE = 1  # launch.exe's status when the console does not take the code page
# Pages the console must take; wine may lack others.
REQUIRED = {437, 850, 932, 936, 949, 950, 65001}


def check(typed: str, before: dict, status: int, output: bytes, after: dict) -> list:
    """What the run did otherwise than patch `typed` or refuse."""
    if status == 255:
        return [] if after == before else [f"refused, but the files changed: {sorted(after)}"]
    if status != 0:
        return [f"status {status}"]
    lines = [] if output == patch_output(SAVE_LEVEL, LEVEL) else [f"output {output!r}"]
    expected = dict(before, **{typed: patched(SAVE, LEVEL)})
    for name in sorted(set(expected) | set(after)):
        if expected.get(name) != after.get(name):
            lines.append(f"entry {name}: " + ("appeared" if name not in before else "missing" if name not in after
                                               else "patched" if name != typed else "not patched"))
    return lines


def changed_since(seen) -> list:
    """What differs now in the folders `seen` ([(folder, its files)]) from their files then."""
    lines = []
    for folder, then in seen:
        now = read_folder(folder)
        for name in sorted(set(then) | set(now)):
            if then.get(name) != now.get(name):
                lines.append(f"{folder / name}: " + ("appeared" if name not in then else "missing" if name not in now
                                                     else "changed"))
    return lines


def run_all(tally, wine, program, launcher):
    rng = random.Random(int(os.environ.get("TIERFIX_NAMES_SEED", "30")))
    seen = []
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-names-") as base, serving() as tmux:
        for page in CODE_PAGES:
            for index, (typed, twins) in enumerate(names(page, rng, NAMES_PER_CODE_PAGE)):
                name = f"cp{page}_{index}"
                temp = pathlib.Path(tempfile.mkdtemp(prefix="case-", dir=base))
                folder = temp / "work"
                folder.mkdir()
                before = {typed: SAVE, SAVE_NAME: patched(SAVE, 7), **{t: patched(SAVE, 9) for t in twins}}
                lay_out(folder, before)
                (temp / "tail").write_bytes(f" {typed} {LEVEL}".encode())
                ran = run_in_pane(tmux, wine, name, folder, ["wine", launcher, "--code-page", page,
                                                             windows_path(temp / "tail"), windows_path(program)])
                if ran is None:
                    tally.add(name, [f"did not end within {LIMIT:g} s"])
                    break
                status, output, _ = ran
                if status == LAUNCH_REFUSED_CODE_PAGE:
                    tally.add(name, [f"the console took no code page {page}"] if page in REQUIRED else [])
                    break
                after = read_folder(folder)
                tally.add(f"{name} {typed}", check(typed, before, status, output, after))
                seen.append((folder, after))
        # A run that reached another case's folder (two folders that wine gives one short name)
        # shows only there.
        tally.add("each case's folder as its run left it", changed_since(seen))


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.command_line.typed_names", "launch.exe", run_all))
