# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Names typed to the Linux program, drawn at random: a folder holds entries that differ from
one another only in case (files, and folders that hold the save), in ASCII, in UTF-8 and in
bytes that belong to no UTF-8 character, and one spelling is typed. Whatever the folder holds,
the run patches the entry spelled as typed; where none is, the one entry that differs from it
only in case; where two or more do, nothing. It never changes another entry, and it makes one
only under the upper-case name, where no entry of the name was found. The first folders are
the cases that once patched another entry; then a fixed number of drawn ones, within a time
bound.

Usage: python3 -m tests.fuzz.linux_names path/to/tierfix [RUNS]
TIERFIX_EMULATOR (a qemu-user command) runs another processor's build.
"""

import os
import random
import subprocess
import sys
import tempfile
import time

from tests.e2e.cases import SAVE, patched
from tests.harness.results import Tally
from tests.harness.waiting import LIMIT
from tests.targets.linux import emulator

LEVEL = 8
TIME_BOUND = 120  # seconds for the drawn folders, after the seeds

# Names that pass the tool's checks: ROVAKE, two more characters, .GAM. Each character of the
# two may be a byte that no UTF-8 character holds, or a UTF-8 character of two bytes.
MIDDLES = [b"00", b"0\x84", b"\xe90", b"\xc3\xa9"]
FOLDERS = [b"rovake1", b"rovake"]  # the tool takes only names that begin with ROVAKE


def case_variants(name: bytes, rng: random.Random, count: int) -> list:
    """Up to `count` different spellings of `name` that differ from it only in the case of
    its letters a to z."""
    found = set()
    for _ in range(count * 4):
        found.add(bytes(c ^ 0x20 if chr(c).isascii() and chr(c).isalpha() and rng.random() < 0.5 else c
                        for c in name))
        if len(found) == count:
            break
    return sorted(found)


def upper(name: bytes) -> bytes:
    return bytes(c - 32 if 97 <= c <= 122 else c for c in name)


def same_but_case(a: bytes, b: bytes) -> bool:
    return upper(a) == upper(b)


def expected_target(entries: list, typed: bytes):
    """The entry the run may patch among `entries` (names in one folder) for `typed`: the
    one spelled as typed, else the only one that differs in case alone; None where two or
    more do (nothing may be patched); "" where none does (a new entry may be made)."""
    if typed in entries:
        return typed
    like = [e for e in entries if same_but_case(e, typed)]
    if len(like) > 1:
        return None
    return like[0] if like else ""


def marked(save: bytes, mark: int) -> bytes:
    """The save with bytes 0 and 1 telling one entry from another."""
    return bytes([mark & 0xFF, mark >> 8]) + save[2:]


def read_tree(root: bytes) -> dict:
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def check(program: str, layout: dict, typed: bytes) -> list:
    """Runs the program in a folder laid out as `layout` (relative path: bytes) with `typed`;
    gives the problems found."""
    with tempfile.TemporaryDirectory(prefix="tierfix-names-") as temp:
        root = os.fsencode(temp)
        for path, data in layout.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        finished = subprocess.run(emulator() + [program, typed, str(LEVEL).encode()], cwd=root,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=LIMIT)
        after = read_tree(root)
    shown = f"typed {typed!r} among {sorted(layout)!r}"
    # The entry that may change: each component found as the rule says.
    parts = typed.split(b"/")
    where = b""
    target = ""
    for i, part in enumerate(parts):
        names = sorted({p[len(where) + 1 if where else 0:].split(b"/")[0]
                        for p in layout if p.startswith(where + b"/" if where else b"")})
        last = i == len(parts) - 1
        found = expected_target(names, part)
        if found is None:
            target = None
            break
        if found == "":
            target = os.path.join(where, upper(part)) if last else None
            break
        where = os.path.join(where, found) if where else found
        target = where
    problems = []
    for path, data in after.items():
        before = layout.get(path)
        if path == target:
            if data not in (before, patched(before or b"", LEVEL)) and before is not None:
                problems.append(f"{shown}: {path!r} neither patched nor as it was")
            continue
        if before is None:
            problems.append(f"{shown}: made {path!r} (status {finished.returncode})")
        elif data != before:
            problems.append(f"{shown}: changed {path!r}, not the entry typed ({target!r})")
    if target is not None and target in layout and after.get(target) != patched(layout[target], LEVEL):
        problems.append(f"{shown}: {target!r} was not patched (status {finished.returncode}, "
                        f"output {finished.stdout[-120:]!r})")
    return problems


# The cases that once patched another entry: the lower-case name typed beside a mixed-case and
# an upper-case one, and a folder typed beside its upper-case twin.
SEEDS = [
    ({b"rovake00.gam": marked(SAVE, 1), b"Rovake00.gam": marked(SAVE, 2)}, b"rovake00.gam"),
    ({b"rovake00.gam": marked(SAVE, 1), b"ROVAKE00.GAM": marked(SAVE, 2)}, b"rovake00.gam"),
    ({b"rovake1/ROVAKE00.GAM": marked(SAVE, 1), b"ROVAKE1/ROVAKE00.GAM": marked(SAVE, 2)},
     b"rovake1/ROVAKE00.GAM"),
    ({b"rovake00.gam": marked(SAVE, 1), b"Rovake00.gam": marked(SAVE, 2)}, b"ROVAKE00.GAM"),
]


def drawn(rng: random.Random):
    name = b"rovake" + rng.choice(MIDDLES) + b".gam"
    files = case_variants(name, rng, rng.randint(1, 3))
    layout = {}
    mark = 1
    if rng.random() < 0.4:
        folders = case_variants(rng.choice(FOLDERS), rng, rng.randint(1, 2))
        for folder in folders:
            for f in files:
                layout[folder + b"/" + f] = marked(SAVE, mark)
                mark += 1
        typed_folder = rng.choice(case_variants(folders[0], rng, 3))
        return layout, typed_folder + b"/" + rng.choice(case_variants(name, rng, 4))
    for f in files:
        layout[f] = marked(SAVE, mark)
        mark += 1
    return layout, rng.choice(case_variants(name, rng, 4))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: python3 -m tests.fuzz.linux_names path/to/tierfix [RUNS]")
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 150
    tally = Tally()
    for i, (layout, typed) in enumerate(SEEDS):
        tally.add(f"seed {i}: {typed!r}", check(program, layout, typed))
    rng = random.Random(int(os.environ.get("TIERFIX_NAMES_SEED", "30")))
    problems = []
    start = time.monotonic()
    done = 0
    while done < runs and time.monotonic() - start < TIME_BOUND:
        layout, typed = drawn(rng)
        problems += check(program, layout, typed)
        done += 1
    tally.add(f"{done} drawn folders", problems[:20])
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
