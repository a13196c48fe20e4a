# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The Linux program as a target (also another processor's build under qemu-user): how it
is started, and the end-to-end cases run against it.

    python3 -m tests.e2e.run linux TIERFIX_BINARY

TIERFIX_EMULATOR, when set, is put in front of the program (see emulator()).

Each case runs in a fresh temporary folder holding the case's files, with standard output
going to a file, standard input from /dev/null, and an environment of PATH and the case's
entries only (and the sanitizers' *SAN_OPTIONS, when set, for the sanitizer build).

The program builds its DOS-style command tail from its arguments: a blank, then the
arguments joined by single blanks; one over 127 bytes is refused whole. So a case's tail is
given as one argument, the tail without its first blank (" A  B" is the argument "A  B"),
and the empty tail as no argument at all. A tail that does not begin with a blank, or that holds a zero
byte, cannot be given on the host; such cases need an ability that it lacks.
"""

import os
import pathlib
import shlex
import subprocess
import tempfile
import typing

from tests.e2e.cases import cases_for
from tests.e2e.check import problems
from tests.harness.files import lay_out, obeying_file_modes, read_folder, read_only
from tests.harness.results import Tally
from tests.harness.waiting import LIMIT

# What the host gives of the case table's abilities (tests/e2e/cases.py): arguments joined
# into a tail of any length (but always after a blank and without a zero byte), closed
# standard handles, names in any case and of any length, in UTF-8.
ABILITIES = {"long_tail", "no_folder_before_the_path", "empty_environment_value", "lower_case_files",
             "names_differing_in_case", "long_names", "utf8_names", "closed_handles", "unlistable_folders"}


def emulator() -> list:
    """The command put in front of the program, from TIERFIX_EMULATOR: a qemu-user program
    that runs another processor's build here, for example. Empty when it is not set."""
    return shlex.split(os.environ.get("TIERFIX_EMULATOR", ""))


# Special arrangements, by the name a case gives in `setup`. Each is called with the case
# and its folder after the files are laid out, and gives an Arrangement: a function that
# undoes it once the run is checked (so that the folder can be removed), or None, and the
# words to put before the program's command.
class Arrangement(typing.NamedTuple):
    undo: typing.Optional[typing.Callable[[], None]] = None
    prefix: tuple = ()


def read_only_files(case, folder: pathlib.Path) -> Arrangement:
    """The case's files can be read but not written."""
    return Arrangement(read_only(folder, case.files), tuple(obeying_file_modes()))


def unlistable_folder(case, folder: pathlib.Path) -> Arrangement:
    """The working folder can be entered but not listed (mode 333)."""
    folder.chmod(0o333)
    return Arrangement(lambda: folder.chmod(0o755), tuple(obeying_file_modes()))


def closed(redirection: str):
    """The program starts with a standard handle closed by the shell (`redirection`)."""
    return lambda case, folder: Arrangement(None, ("sh", "-c", f'exec "$@" {redirection}', "sh"))


SETUPS = {"readonly": read_only_files, "unlistable_folder": unlistable_folder, "closed_stdin": closed("0<&-"), "closed_stdout": closed("1>&-"),
          "closed_stderr": closed("2>&-")}


def arguments_for(tail: bytes) -> list:
    if tail == b"":
        return []
    if not tail.startswith(b" ") or b"\0" in tail:
        raise ValueError("this tail cannot be given on the host (see tests/targets/linux.py)")
    return [tail[1:]]


def run(binary: str, case, args: list):
    """Runs the program for `case` with `args`; gives the lines that tell what differs."""
    with tempfile.TemporaryDirectory(prefix="tierfix-e2e-") as temp:
        folder = pathlib.Path(temp) / "work"
        folder.mkdir()
        lay_out(folder, case.files)
        arranged = Arrangement()
        if case.setup is not None:
            arranged = SETUPS[case.setup](case, folder)
        output_path = pathlib.Path(temp) / "stdout"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        env.update((k, v) for k, v in os.environ.items() if k.endswith("SAN_OPTIONS"))
        env.update(case.env or {})
        try:
            with open(output_path, "wb") as output:
                finished = subprocess.run(list(arranged.prefix) + emulator() + [binary] + args, cwd=folder, env=env,
                                          stdin=subprocess.DEVNULL, stdout=output,
                                          stderr=subprocess.PIPE, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            return [f"did not end within {LIMIT:g} s"]
        finally:
            if arranged.undo is not None:
                arranged.undo()
        status = finished.returncode
        if status < 0:
            return [f"killed by signal {-status}", "standard error: " + repr(finished.stderr)]
        return problems(case, output_path.read_bytes(), status, read_folder(folder),
                        finished.stderr)


# The same tail from differently split arguments: each must behave as the case with that
# tail. The host joins its arguments with single blanks and keeps the blanks inside one.
ARGUMENT_FORMS = [
    ([b"ROVAKE00.GAM  69"], b" ROVAKE00.GAM  69"),
    ([b"ROVAKE00.GAM", b"69"], b" ROVAKE00.GAM 69"),
    ([b"ROVAKE00.GAM", b"69", b"1"], b" ROVAKE00.GAM 69 1"),
    ([b"ROVAKE00.GAM", b"", b"69"], b" ROVAKE00.GAM  69"),
    ([b""], b" "),
]


def run_cases(arguments: list) -> int:
    if len(arguments) != 1:
        return "usage: python3 -m tests.e2e.run linux TIERFIX_BINARY"
    binary = os.path.abspath(arguments[0])
    tally = Tally()
    for case in cases_for(ABILITIES):
        try:
            args = arguments_for(case.tail)
        except ValueError as e:
            tally.add(case.name, [str(e)])
            continue
        tally.add(case.name, run(binary, case, args))
    by_tail = {}
    for case in cases_for(ABILITIES):
        by_tail.setdefault(case.tail, case)
    for args, tail in ARGUMENT_FORMS:
        label = "arguments " + " ".join(repr(a)[1:] for a in args)
        if tail not in by_tail:
            tally.add(label, [f"no host case has the tail {tail!r}"])
            continue
        tally.add(f"{label} as case {by_tail[tail].name}", run(binary, by_tail[tail], args))
    return tally.status()
