# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The programs' sizes that bench/RESULTS.md gives are those of the build's files.

    python3 -m tests.package.figures BUILD_FOLDER

bench/bench.py --sizes writes that part of RESULTS.md; this test makes it again from the
build and fails where a figure differs, so that a change that moves a size moves the figure.
"""

import pathlib
import runpy
import sys
from types import SimpleNamespace

SOURCE = pathlib.Path(__file__).resolve().parents[2]
RESULTS = SOURCE / "bench" / "RESULTS.md"


def load_bench():
    """bench/bench.py's names (it is a script, not a module of the tests' package)."""
    return SimpleNamespace(**runpy.run_path(str(SOURCE / "bench" / "bench.py"), run_name="bench"))


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.package.figures BUILD_FOLDER")
    build = pathlib.Path(sys.argv[1]).resolve()
    bench = load_bench()
    text = RESULTS.read_text()
    if bench.SIZES_BEGIN not in text or bench.SIZES_END not in text:
        sys.exit(f"FAIL: {RESULTS.name} has no part of the programs' sizes")
    written = (bench.SIZES_BEGIN + text.split(bench.SIZES_BEGIN, 1)[1].split(bench.SIZES_END, 1)[0]
               + bench.SIZES_END).splitlines()
    made = bench.sizes_section(build)
    differing = [f"  RESULTS.md: {old}\n  the build:  {new}" for old, new in zip(written, made) if old != new]
    if len(written) != len(made):
        differing.append(f"  {len(written)} lines in RESULTS.md, {len(made)} made from the build")
    if differing:
        print("\n".join(differing))
        sys.exit(f"FAIL: bench/RESULTS.md's sizes are not the build's: run bench/bench.py --build {build} --sizes")
    print("PASS: bench/RESULTS.md gives the sizes of the build's programs")


if __name__ == "__main__":
    main()
