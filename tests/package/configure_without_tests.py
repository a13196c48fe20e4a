# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Configures and builds the source tree with TIERFIX_TESTS=OFF in a scratch folder, and
sees that it builds the programs alone: in the main build and in every sub-build, no unit
tests and no helper program of the tests.

    python3 -m tests.package.configure_without_tests SOURCE_FOLDER BUILD_FOLDER [-DOPTION=VALUE...] PROGRAM...

PROGRAM... are the programs of the build in BUILD_FOLDER (the one that runs this test),
which the scratch build must make at the same places; the options are that build's choice
of programs, passed on. Every file of the scratch build that is a program (executable, or
named *.exe, *.COM or *.html) must be one of them or the image that one is copied from;
CMake's own folders and the packages' trees are not looked at. Nor may the scratch build
have a folder for tests.
"""

import os
import pathlib
import sys
import tempfile

from tests.harness.results import Tally
from tests.package.configure_without_dos_headers import configure, run

# The images the programs are copied from: TIERFIX.COM out of its ELF image, each
# tierfix.exe stripped from the one its sub-build links.
IMAGES = {"TIERFIX.COM": "TIERFIX.elf", "tierfix.exe": "windows-build/tierfix.exe",
          "windows32/tierfix.exe": "windows32-build/tierfix.exe"}
NOT_LOOKED_AT = {"CMakeFiles", "packaging"}
PROGRAM_SUFFIXES = (".exe", ".COM", ".html")


def programs_and_test_folders(build: pathlib.Path):
    """The files of `build` that are programs, and its folders named tests, by their paths
    relative to it."""
    programs, test_folders = set(), set()
    for root, folders, names in os.walk(build):
        folders[:] = [f for f in folders if f not in NOT_LOOKED_AT]
        here = pathlib.Path(root)
        test_folders |= {(here / f).relative_to(build).as_posix() for f in folders if f == "tests"}
        for name in names:
            path = here / name
            if path.is_file() and (name.endswith(PROGRAM_SUFFIXES) or os.access(path, os.X_OK)):
                programs.add(path.relative_to(build).as_posix())
    return programs, test_folders


def main() -> None:
    if len(sys.argv) < 4:
        sys.exit("usage: python3 -m tests.package.configure_without_tests SOURCE_FOLDER BUILD_FOLDER [-DOPTION=VALUE...] PROGRAM...")
    source, main_build = sys.argv[1], pathlib.Path(sys.argv[2])
    options = [a for a in sys.argv[3:] if a.startswith("-D")]
    expected = {pathlib.Path(a).relative_to(main_build).as_posix() for a in sys.argv[3:] if not a.startswith("-D")}
    allowed = expected | {IMAGES[p] for p in expected if p in IMAGES}
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-configure-") as name:
        build = pathlib.Path(name) / "build"
        done = configure(source, build, "-DCMAKE_BUILD_TYPE=Release", "-DTIERFIX_TESTS=OFF", *options)
        lines = []
        if done.returncode != 0:
            lines += [f"configure failed ({done.returncode}):", *done.stderr.splitlines()]
        else:
            built = run(["cmake", "--build", str(build), "-j4"])
            if built.returncode != 0:
                lines += [f"the build failed ({built.returncode}):", *built.stdout.splitlines()[-20:]]
        if not lines:
            programs, test_folders = programs_and_test_folders(build)
            lines += [f"{p} is not built" for p in sorted(expected - programs)]
            lines += [f"{p} is built, and is no program" for p in sorted(programs - allowed)]
            lines += [f"the build has a folder for tests: {f}" for f in sorted(test_folders)]
        tally.add("programs alone", lines)
    tally.finish()


if __name__ == "__main__":
    main()
