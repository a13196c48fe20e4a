# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Configures the source tree as on a machine that lacks the cross compilers of tierfix for
arm64, 32-bit ARM and i386, as on one that lacks qemu-user-static, which runs their tests,
and as on one that lacks musl-dev of each architecture.

    python3 -m tests.package.configure_without_cross_tools SOURCE_FOLDER

The machine is imitated with a PATH of links to every program of /usr/bin and /bin but the
missing ones, and CMake told not to look in the system's own folders. Then:
  - without the cross compilers, a plain configure succeeds, says for each architecture that
    its tierfix is left out and which package brings the compiler, and has neither its
    sub-build nor its tests; the configure of the test command stops with the same package;
  - without qemu-user-static, a plain configure keeps the programs, says that their tests
    are left out, and has none of them; the configure of the test command stops;
  - without musl-dev (each architecture's root empty), a plain configure says for each
    program that it is linked with glibc and which package brings musl; the configure of
    the test command stops.
"""

import os
import pathlib
import sys
import tempfile

from tests.harness.results import Tally
from tests.package.configure_without_dos_headers import configure, targets, test_names

# Debian's architecture and the GNU triplet of its cross compiler; the processors its tests
# run as, where they are several.
ARCHES = {"arm64": "aarch64-linux-gnu", "armel": "arm-linux-gnueabi", "i386": "i686-linux-gnu"}
CPUS = {"armel": ("arm1176", "cortex-a7")}
# The check that refuses processors older than the program needs.
CPU_CHECKS = ("processor_check_armel",)
TESTS = ("unit_tests", "e2e", "faults", "report_address", "screen", "key_prompt")
# GoogleTest's CMake files, for CMake to find without the system's folders.
GTEST_CONFIG = next(iter(sorted(pathlib.Path("/usr/lib").glob("*/cmake/GTest"))), "")


def path_without(folder: pathlib.Path, missing) -> str:
    """A folder of links to the programs of /usr/bin and /bin whose names `missing` rejects."""
    folder.mkdir()
    for system in ("/usr/bin", "/bin"):
        for program in os.listdir(system):
            link = folder / program
            if not missing(program) and not link.is_symlink():
                link.symlink_to(os.path.join(system, program))
    return str(folder)


def configure_on(source: str, build: pathlib.Path, path: str, *options: str):
    os.environ["PATH"] = path
    return configure(source, build, "-DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF", f"-DGTest_DIR={GTEST_CONFIG}",
                     *options)


def target_names(build: pathlib.Path) -> set:
    return {line[4:].split()[0] for line in targets(build).splitlines() if line.startswith("... ")}


def left_out_problems(done, messages, build: pathlib.Path, absent_targets, absent_tests) -> list:
    if done.returncode != 0:
        return [f"configure failed ({done.returncode}):", *done.stderr.splitlines()]
    said = " ".join(done.stderr.split())
    lines = [f"configure does not say {m!r}" for m in messages if m not in said]
    listed = target_names(build)
    lines += [f"the build still has the target {t}" for t in absent_targets if t in listed]
    kept = sorted(test_names(build) & set(absent_tests))
    if kept:
        lines.append(f"tests left out are still there: {kept}")
    return lines


def required_problems(done, messages) -> list:
    said = " ".join(done.stderr.split())
    if done.returncode != 0 and any(m in said for m in messages):
        return []
    return [f"configure with every program required gave {done.returncode}:", *done.stderr.splitlines()]


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m tests.package.configure_without_cross_tools SOURCE_FOLDER")
    source = sys.argv[1]
    every_test = {f"{test}_{arch}" for test in TESTS for arch in ARCHES}
    every_test |= {f"{test}_{arch}_{cpu}" for test in TESTS for arch, cpus in CPUS.items() for cpu in cpus}
    every_test |= set(CPU_CHECKS)
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="tierfix-configure-") as name:
        scratch = pathlib.Path(name)
        # musl-dev of each architecture missing: an empty root in place of each (and this
        # machine's PATH, which the cases below change).
        empty = scratch / "no-musl"
        empty.mkdir()
        roots = [f"-DTIERFIX_MUSL_ROOT={empty}", *(f"-DTIERFIX_MUSL_ROOT_{arch}={empty}" for arch in ARCHES)]
        build = scratch / "build-no-musl"
        done = configure(source, build, *roots)
        tally.add("musl-dev missing", left_out_problems(
            done, ["tierfix is linked with glibc: install musl-dev (see docs/building.md) to link it with musl",
                   *(f"tierfix for {arch} is linked with glibc: install musl-dev:{arch} (see docs/building.md)"
                     for arch in ARCHES)], build, [], []))
        done = configure(source, build, *roots, "-DTIERFIX_REQUIRE_ALL_TARGETS=ON")
        tally.add("musl-dev required", required_problems(
            done, ["tierfix cannot be linked with musl: install musl-dev (see docs/building.md)"]))

        compilers = tuple(f"{triplet}-g++" for triplet in ARCHES.values())
        path = path_without(scratch / "no-compilers", lambda p: p.startswith(compilers))
        build = scratch / "build-no-compilers"
        done = configure_on(source, build, path)
        tally.add("cross compilers left out", left_out_problems(
            done, [f"tierfix for {arch} left out: install g++-{triplet} to build it" for arch, triplet in ARCHES.items()],
            build, [f"tierfix_{arch}" for arch in ARCHES], every_test))
        done = configure_on(source, build, path, "-DTIERFIX_REQUIRE_ALL_TARGETS=ON")
        tally.add("cross compilers required", required_problems(
            done, [f"tierfix for {arch} cannot be built: install g++-{triplet}" for arch, triplet in ARCHES.items()]))

        path = path_without(scratch / "no-qemu", lambda p: p.startswith("qemu-") and p.endswith("-static"))
        build = scratch / "build-no-qemu"
        done = configure_on(source, build, path)
        lines = left_out_problems(
            done, [f"the tests of tierfix for {arch} left out: install qemu-user-static to run them" for arch in ARCHES],
            build, [], every_test)
        if not lines:
            lines += [f"the build has no target tierfix_{arch}" for arch in ARCHES
                      if f"tierfix_{arch}" not in target_names(build)]
        tally.add("qemu-user left out", lines)
        done = configure_on(source, build, path, "-DTIERFIX_REQUIRE_ALL_TARGETS=ON")
        tally.add("qemu-user required", required_problems(
            done, [f"the tests of tierfix for {arch} cannot run: install qemu-user-static" for arch in ARCHES]))
    tally.finish()


if __name__ == "__main__":
    main()
