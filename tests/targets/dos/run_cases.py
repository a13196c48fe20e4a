# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs the end-to-end cases for DOS against TIERFIX.COM on one DOS (engines.py), many
cases in each start of it.

    python3 -m tests.e2e.run dos ENGINE COM_FILE|PACKAGE [HELPER_FOLDER]

ENGINE is dosbox, dosbox_x or freedos. The program is TIERFIX.COM, or the one in a FreeDOS
package (a .zip): each drive then holds the package unpacked as FreeDOS's package tools
install it into the DOS folder, so the cases run its BIN\TIERFIX.COM. HELPER_FOLDER holds
LAUNCH.COM, SHOWTAIL.COM, FAULT21.COM and SQUEEZE.COM (built from tests/targets/dos); it
defaults to tests/dos in the folder of COM_FILE (the build folder). Ends with status 77 when the engine cannot run here. Set TIERFIX_E2E_KEEP=1 to
keep the drives (their path is printed) for a look inside.

A temporary folder becomes the drive of one start:

    BIN\\TIERFIX.COM, BIN\\LAUNCH.COM, BIN\\SHOWTAIL.COM, ...
    C001\\ ...       one working folder per case, holding the case's files
    BAT\\C001.BAT    the case's batch file, called from RUN.BAT
    TAIL\\C001.TL    the case's command tail, for LAUNCH
    TAIL\\C001.GOT   the tail area that SHOWTAIL saw when started the same way
    OUT\\C001.TXT    the program's standard output
    RC\\C001.TXT     its exit status, as "lowest highest"

How the tail reaches the program: a tail that the engine's shell gives exactly
(its shell_gives) is written into the batch line, since that is how a user starts the
program; any other goes through LAUNCH, which reads it from a file and hands it over byte
for byte with DOS function 4B00h, and ends with the program's status. Each case's line also
runs once with SHOWTAIL in the program's place, and the runner checks that the tail it saw
is the case's, so a tail that shell_gives misjudges fails readably.

A case's environment entries are SET before its run and cleared after it; a setup from
SETUPS adds its batch lines just before the run, and SETUP_ENDS the lines that undo it
after the status is taken. A setup "int21 ..." loads FAULT21.COM there instead, which makes
one DOS call of the run fail. A setup the engine cannot make skips the case there. Where
the DOS takes its version only at boot (FreeDOS), the cases of one DOS version share a
start of the DOS booted with it.

The status comes from ERRORLEVEL tests, highest first, each jumping to a label that writes
the range the status lies in; with the case's status among the tested values, a matching
run is exact. (An IF line with a redirection would create the file even when false, so
only the labelled lines write it.)
"""

import concurrent.futures
import os
import pathlib
import re
import shutil
import sys
import tempfile
import zipfile

from tests.e2e.cases import cases_for, show
from tests.e2e.check import problems
from tests.harness.files import lay_out, read_folder
from tests.harness.results import Tally
from tests.targets.dos import ABILITIES
from tests.targets.dos.engines import ENGINES, SKIPPED, available

TAIL_ROOM = 127
HELPERS = ("LAUNCH.COM", "SHOWTAIL.COM", "FAULT21.COM", "SQUEEZE.COM")  # built from tests/targets/dos


class CannotSetUp(Exception):
    """The engine cannot make a case's setup: the case is skipped there."""


# The DOS version that a case's setup makes DOS report.
VERSIONS = {"dos_version_2_0": (2, 0), "dos_version_1_10": (1, 10), "dos_version_2_10": (2, 10),
            "dos_version_2_10_create_refused": (2, 10)}


def version(engine, case, drive, folder):
    if engine.versions_at_boot:
        return []  # the case runs in a start of the DOS that reports its version throughout
    major, minor = VERSIONS[case.setup]
    made = engine.set_version(major, minor)
    if made is None:
        raise CannotSetUp(f"{engine.name} cannot make DOS report version {major}.{minor} to one program")
    return made


def boot_for(engine, case) -> dict:
    """How the DOS must be started for the case: run's keywords (cases that need the same
    start share one)."""
    if engine.versions_at_boot and case.setup in VERSIONS:
        return {"version": VERSIONS[case.setup]}
    return {}


def read_only_files(engine, case, drive, folder):
    """The case's files can be read but not written."""
    lines = []
    for name in case.files or {}:
        lines += engine.read_only(drive, folder.name + "/" + dos_path(name))
    return lines


def fault21_line(engine, fault: str, starts: int) -> bytes:
    """Loads FAULT21.COM with `fault`; where the shell's own work goes through DOS calls,
    they count only from the program's start on, `starts` program starts later (the
    FAULT21s loaded after this one are such starts too)."""
    after = b" X%X" % starts if engine.shell_calls_dos else b""
    return b"\\BIN\\FAULT21.COM " + fault.encode() + after


# Special arrangements, by the name a case gives in `setup`. Each is called with the engine,
# the case, the drive and the case's folder (on the host) after the files are laid out, and
# gives the batch lines (bytes) to run in the case's folder just before the program.
SETUPS = {
    "dos_version_2_0": version,
    "dos_version_1_10": version,
    # DOS 2 creates with 3Ch and knows no extended error.
    "dos_version_2_10": version,
    "dos_version_2_10_create_refused":
        lambda engine, *more: version(engine, *more) + [fault21_line(engine, "3C 1 E 5", 1)],
    "readonly": read_only_files,
}
# A setup "int21 FN COUNT KIND VALUE" loads FAULT21.COM with those arguments, which stays
# resident and makes one DOS call of the run fail (see fault21.cpp); several,
# separated by ";", load one each (the last loaded sees a call first).
INT21_FAULT = "int21 "
# A setup "memory SIZE" starts the program through SQUEEZE.COM, which gives it
# a memory block of SIZE paragraphs ("+SIZE": its file's and PSP's and SIZE more;
# hexadecimal) and checks that it writes nothing outside that block (see
# squeeze.cpp). The tail must be one that the shell gives.
MEMORY = "memory "


def setup_lines_for(engine, case, drive: pathlib.Path, folder: pathlib.Path) -> list:
    if case.setup is None or case.setup.startswith(MEMORY):
        return []
    if case.setup.startswith(INT21_FAULT):
        faults = case.setup[len(INT21_FAULT):].split(";")
        return [fault21_line(engine, fault.strip(), len(faults) - i) for i, fault in enumerate(faults)]
    return SETUPS[case.setup](engine, case, drive, folder)


def setup_end_lines(engine, case) -> list:
    """Batch lines that put back what the case's setup changed, once the status is taken."""
    if case.setup in VERSIONS and not engine.versions_at_boot:
        return engine.set_version(5, 0)
    return []


_DOS_NAME = re.compile(r"[A-Z0-9_$~!#%&'()@^`{}-]{1,8}(\.[A-Z0-9_$~!#%&'()@^`{}-]{1,3})?")


def dos_path(name: str) -> str:
    """A case's file name as DOS sees it; raises ValueError when DOS cannot hold it."""
    parts = name.upper().split("/")
    for part in parts:
        if not _DOS_NAME.fullmatch(part):
            raise ValueError(f"the file name {name!r} is no DOS 8.3 name")
    return "/".join(parts)


def status_probes(expected: int) -> list:
    return sorted({0, 1, 254, 255, expected, min(expected + 1, 255)}, reverse=True)


def case_batch(tag: str, case, shell: bool, setup_lines: list, end_lines: list) -> list:
    lines = [b"@ECHO OFF", b"CD \\" + tag.encode()]
    for key, value in (case.env or {}).items():
        lines.append(f"SET {key}={value}".encode("latin-1"))

    def start(program: bytes, output: bytes, squeezed: bool = False) -> bytes:
        # No blank before the redirection: FreeCOM keeps it in the tail.
        redirect = b">" + output
        if squeezed and case.setup is not None and case.setup.startswith(MEMORY):
            program = b"\\BIN\\SQUEEZE.COM " + case.setup[len(MEMORY):].encode() + b" " + program
        if shell:
            return program + case.tail.replace(b"%", b"%%") + redirect
        return b"\\BIN\\LAUNCH.COM \\TAIL\\" + tag.encode() + b".TL " + program + redirect

    # The same line with SHOWTAIL first, to see that the tail comes through as it is.
    lines.append(start(b"\\BIN\\SHOWTAIL.COM", b"\\TAIL\\" + tag.encode() + b".GOT"))
    # The setup comes after it, so that the next program the shell starts is TIERFIX.
    lines += setup_lines
    lines.append(start(b"\\BIN\\TIERFIX.COM", b"\\OUT\\" + tag.encode() + b".TXT", squeezed=True))
    probes = status_probes(case.status)
    for value in probes:
        lines.append(b"IF ERRORLEVEL %d GOTO S%d" % (value, value))
    highest = 255
    for value in probes:
        lines += [b":S%d" % value, b"ECHO %d %d >\\RC\\%s.TXT" % (value, highest, tag.encode()),
                  b"GOTO DONE"]
        highest = value - 1
    lines.append(b":DONE")
    lines += end_lines
    for key in (case.env or {}):
        lines.append(f"SET {key}=".encode("latin-1"))
    lines.append(b"CD \\")
    return lines


def tail_problems(case, shown: bytes) -> list:
    """What is wrong with the tail that SHOWTAIL saw (its PSP bytes 80h to FFh)."""
    if len(shown) != 128:
        return [f"SHOWTAIL wrote {len(shown)} bytes, not the 128 of the tail area"]
    count = shown[0]
    got = shown[1:1 + count]
    ended = count >= TAIL_ROOM or shown[1 + count] == 0x0D
    if got == case.tail and ended:
        return []
    return ["the program is not given the case's tail (see shell_gives in tests/targets/dos/engines.py):",
            "    tail " + show(case.tail),
            "    got  " + show(got) + ("" if ended else " with no carriage return after it")]


def run_cases(arguments: list) -> int:
    if len(arguments) not in (2, 3) or arguments[0] not in ENGINES:
        return "usage: python3 -m tests.e2e.run dos {" + ",".join(ENGINES) + "} COM_FILE|PACKAGE [HELPER_FOLDER]"
    engine = available(arguments[0])
    if engine is None:
        return SKIPPED
    com_file = pathlib.Path(arguments[1]).resolve()
    helpers = pathlib.Path(arguments[2] if len(arguments) == 3 else com_file.parent / "tests" / "dos").resolve()
    keep = bool(os.environ.get("TIERFIX_E2E_KEEP"))
    base = pathlib.Path(tempfile.mkdtemp(prefix="tierfix-dos-"))
    try:
        return run_all(engine, com_file, helpers, base)
    finally:
        if keep:
            print(f"drives kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)


def new_drive(base: pathlib.Path, n: int, com_file: pathlib.Path, helpers: pathlib.Path) -> pathlib.Path:
    drive = base / ("D%02d" % n)
    drive.mkdir()
    for sub in ("BIN", "BAT", "TAIL", "OUT", "RC"):
        (drive / sub).mkdir()
    if com_file.suffix.lower() == ".zip":
        # The drive's root stands for the DOS folder (%DOSDIR%).
        with zipfile.ZipFile(com_file) as package:
            package.extractall(drive)
        if not (drive / "BIN" / "TIERFIX.COM").is_file():
            sys.exit(f"{com_file} holds no BIN/TIERFIX.COM")
    else:
        shutil.copyfile(com_file, drive / "BIN" / "TIERFIX.COM")
    for helper in HELPERS:
        shutil.copyfile(helpers / helper, drive / "BIN" / helper)
    return drive


def run_all(engine, com_file: pathlib.Path, helpers: pathlib.Path, base: pathlib.Path) -> int:
    tally = Tally()
    planned = []  # (case, drive, tag, label)
    batches = {}  # drive: the lines of its RUN.BAT
    boots = {}  # drive: how the DOS is started for it (see boot_for)
    filling = {}  # the drive being filled for each kind of start
    for case in cases_for(ABILITIES):
        tag = "C%03d" % (len(planned) + 1)
        shell = engine.shell_gives(case.tail)
        label = f"{case.name} (via {'shell' if shell else 'LAUNCH'}, {tag})"
        if case.name in engine.skips:
            tally.skip(label, engine.skips[case.name])
            continue
        try:
            if len(case.tail) > TAIL_ROOM:
                raise ValueError("a DOS command tail holds at most 127 bytes")
            if case.setup is not None and case.setup.startswith(MEMORY) and not shell:
                raise ValueError("a setup 'memory' needs a tail that the shell gives")
            files = {dos_path(name): data for name, data in (case.files or {}).items()}
            for name in case.after or {}:
                dos_path(name)
        except ValueError as e:
            tally.add(label, [str(e)])
            continue
        boot = boot_for(engine, case)
        key = tuple(sorted(boot.items()))
        drive = filling.get(key)
        if drive is None or len(batches[drive]) >= engine.cases_per_run:
            drive = filling[key] = new_drive(base, len(batches), com_file, helpers)
            batches[drive] = []
            boots[drive] = boot
        folder = drive / tag
        folder.mkdir()
        lay_out(folder, files)
        try:
            setup_lines = setup_lines_for(engine, case, drive, folder)
        except CannotSetUp as e:
            tally.skip(label, str(e))
            shutil.rmtree(folder)
            continue
        (drive / "TAIL" / (tag + ".TL")).write_bytes(case.tail)
        batch = case_batch(tag, case, shell, setup_lines, setup_end_lines(engine, case))
        (drive / "BAT" / (tag + ".BAT")).write_bytes(b"\r\n".join(batch) + b"\r\n")
        batches[drive].append(b"CALL \\BAT\\" + tag.encode() + b".BAT")
        planned.append((case, drive, tag, label))

    with concurrent.futures.ThreadPoolExecutor(engine.parallel_runs) as pool:
        started = [d for d in batches if batches[d]]  # a drive whose only cases were skipped has none
        notes = dict(zip(started, pool.map(lambda d: engine.run(d, batches[d], **boots[d]), started)))
    for note in notes.values():
        if note:
            print(note)

    for case, drive, tag, label in planned:
        rc_path = drive / "RC" / (tag + ".TXT")
        if not rc_path.exists():
            tally.add(label, [f"no status recorded: {engine.name} stopped before the case ended"])
            continue
        low, high = (int(v) for v in rc_path.read_bytes().split())
        out_path = drive / "OUT" / (tag + ".TXT")
        output = out_path.read_bytes() if out_path.exists() else b""
        found = {name.upper(): data for name, data in read_folder(drive / tag).items()}
        shown_path = drive / "TAIL" / (tag + ".GOT")
        shown = shown_path.read_bytes() if shown_path.exists() else b""
        tally.add(label, tail_problems(case, shown) +
                  problems(case, output, (low, high), found, same_name=str.upper))
    return tally.status()
