# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Configures and builds the source tree as on a machine that lacks libc6-dev-i386, the
32-bit headers that TIERFIX.COM is compiled against.

    python3 -m tests.package.configure_without_dos_headers SOURCE_FOLDER

The machine is imitated with a system root for the check of those headers: a copy of
/usr/include made of links, without the files of libc6-dev-i386. Then:
  - a plain configure succeeds, says that TIERFIX.COM is left out and which package brings
    it, and leaves out TIERFIX.COM and the tests that need it; the Linux program builds;
  - the configure of the test command (every program required) stops with the same package;
  - once the headers are there again, a configure of the same folder takes TIERFIX.COM back.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from tests.harness.results import Tally

LEFT_OUT = "TIERFIX.COM left out: install libc6-dev-i386 to build it"
REQUIRED = "TIERFIX.COM cannot be built: install libc6-dev-i386"
# The tests of TIERFIX.COM end in the DOS they run on.
DOS_TARGETS = ("_dosbox", "_dosbox_x", "_freedos")


def run(args, **more) -> subprocess.CompletedProcess:
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **more)


def root_without_dos_headers(root: pathlib.Path) -> None:
    (root / "usr").mkdir(parents=True)
    shutil.copytree("/usr/include", root / "usr/include", symlinks=True,
                    copy_function=os.symlink)
    listed = run(["dpkg", "-L", "libc6-dev-i386"]).stdout.split()
    for path in [*listed, "/usr/include/gnu/stubs-32.h"]:
        copy = root / path.lstrip("/")
        if path.startswith("/usr/include/") and (copy.is_symlink() or copy.is_file()):
            copy.unlink()


def configure(source: str, build: pathlib.Path, *options: str) -> subprocess.CompletedProcess:
    return run(["cmake", "-S", source, "-B", str(build), "-DTIERFIX_FUZZ=OFF", *options])


def test_names(build: pathlib.Path) -> set:
    listed = run(["ctest", "--test-dir", str(build), "-N"]).stdout
    return {line.split(":", 1)[1].strip() for line in listed.splitlines() if "Test #" in line}


def targets(build: pathlib.Path) -> str:
    return run(["cmake", "--build", str(build), "--target", "help"]).stdout


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.package.configure_without_dos_headers SOURCE_FOLDER")
    source = sys.argv[1]
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-configure-") as name:
        scratch = pathlib.Path(name)
        root = scratch / "root"
        build = scratch / "build"
        root_without_dos_headers(root)
        without = f"-DTIERFIX_DOS_PROBE_OPTIONS=--sysroot={root}"

        done = configure(source, build, without)
        lines = []
        if done.returncode != 0:
            lines += [f"configure failed ({done.returncode}):", *done.stderr.splitlines()]
        elif LEFT_OUT not in " ".join(done.stderr.split()):
            lines += [f"configure does not say {LEFT_OUT!r}:", *done.stderr.splitlines()]
        else:
            if "tierfix_com" in targets(build):
                lines.append("the build still has the target tierfix_com")
            kept = sorted(name for name in test_names(build) if name.endswith(DOS_TARGETS))
            if kept:
                lines.append(f"tests that need TIERFIX.COM are still there: {kept}")
            built = run(["cmake", "--build", str(build), "--target", "tierfix", "-j4"])
            if built.returncode != 0 or not (build / "tierfix").exists():
                lines += ["the Linux program does not build:", *built.stdout.splitlines()[-20:]]
        tally.add("left out", lines)

        done = configure(source, build, without, "-DTIERFIX_REQUIRE_ALL_TARGETS=ON")
        tally.add("required", [] if done.returncode != 0 and REQUIRED in done.stderr else
                  [f"configure with every program required gave {done.returncode}:",
                   *done.stderr.splitlines()])

        done = configure(source, build, "-DTIERFIX_DOS_PROBE_OPTIONS=",
                         "-DTIERFIX_REQUIRE_ALL_TARGETS=OFF")
        back = done.returncode == 0 and "TIERFIX.COM" not in done.stderr
        tally.add("headers back", [] if back and "tierfix_com" in targets(build) else
                  ["with the headers there, the configure does not take TIERFIX.COM back:",
                   *done.stderr.splitlines()])
    tally.finish()


if __name__ == "__main__":
    main()
