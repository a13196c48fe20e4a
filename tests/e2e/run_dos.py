#!/usr/bin/env python3
"""Runs the end-to-end cases for DOS against TIERFIX.COM, all in one DOSBox run.

    run_dos.py COM_FILE [HELPER_FOLDER]

HELPER_FOLDER holds LAUNCH.COM and SHOWTAIL.COM (built from tests/dos); it defaults to
tests/dos in the folder of COM_FILE. Set TIERFIX_E2E_KEEP=1 to keep the DOSBox drive (its
path is printed) for a look inside.

A temporary folder becomes drive C:

    BIN\\TIERFIX.COM, BIN\\LAUNCH.COM, BIN\\SHOWTAIL.COM
    C001\\ ...       one working folder per case, holding the case's files
    BAT\\C001.BAT    the case's batch file, called from RUN.BAT
    TAIL\\C001.TL    the case's command tail, for LAUNCH
    TAIL\\C001.GOT   the tail area that SHOWTAIL saw when started the same way
    OUT\\C001.TXT    the program's standard output
    RC\\C001.TXT     its exit status, as "lowest highest"

How the tail reaches the program: the DOSBox shell (0.74) builds the tail of a batch line
"PROG rest" as the rest after the program's name, except that it
  - drops blanks and tabs at the end (also those before a redirection),
  - puts a blank in front when the rest does not begin with one (so a tail cannot begin
    with a tab or any other byte),
  - drops control bytes other than tab and ESC, and cuts the tail at 126 bytes,
  - takes "<", ">" and "|" as redirection and pipe, and "%" as the start of a batch
    parameter ("%%" gives "%").
Lower case, several blanks, inner tabs and bytes above 127 come through unchanged. A tail
that the shell gives exactly is written into the batch line, since that is how a user
starts the program; any other goes through LAUNCH, which reads it from a file and hands it
over byte for byte with DOS function 4B00h, and ends with the program's status. Each
case's line also runs once with SHOWTAIL in the program's place, and the runner checks that
the tail it saw is the case's, so a tail that shell_gives misjudges fails readably.

A case's environment entries are SET before its run and cleared after it; a setup from
SETUPS adds its batch lines just before the run, and SETUP_ENDS the lines that undo it
after the status is taken. A setup "int21 ..." loads FAULT21.COM there instead, which makes
one DOS call of the run fail.

The status comes from ERRORLEVEL tests, highest first, each jumping to a label that writes
the range the status lies in; with the case's status among the tested values, a matching
run is exact. (An IF line with a redirection would create the file even when false, so
only the labelled lines write it.)
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from cases import cases_for, show  # noqa: E402
from harness import Tally, lay_out, problems, read_folder  # noqa: E402

DOSBOX_TIMEOUT = 120  # seconds for the whole run; it takes a few
TAIL_ROOM = 127
HELPERS = ("LAUNCH.COM", "SHOWTAIL.COM", "FAULT21.COM", "SQUEEZE.COM")  # built from tests/dos

CONF = """\
[sdl]
output=surface
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
"""

# Special arrangements, by the name a case gives in `setup`. Each is called with the case
# and its folder (on the host) after the files are laid out, and gives the batch lines
# (bytes) to run in the case's folder just before the program.
def read_only_files(case, folder: pathlib.Path) -> list:
    """The case's files can be read but not written: DOSBox opens a host file that it may
    not write for reading only, and answers "access denied" to the opens for writing.
    (DOSBox takes no attribute changes through DOS, so ATTRIB +R cannot do it.)"""
    for name in case.files or {}:
        (folder / dos_path(name)).chmod(0o444)
    return []


SETUPS = {
    # DOSBox's shell makes DOS report version 2.0 to the programs that follow.
    "dos_version_2_0": lambda case, folder: [b"VER SET 2 0"],
    "dos_version_1_10": lambda case, folder: [b"VER SET 1 10"],
    # DOS 2 creates with 3Ch and knows no extended error.
    "dos_version_2_10": lambda case, folder: [b"VER SET 2 10"],
    "dos_version_2_10_create_refused": lambda case, folder: [b"VER SET 2 10",
                                                             b"\\BIN\\FAULT21.COM 3C 1 E 5"],
    "readonly": read_only_files,
}
# A setup "int21 FN COUNT KIND VALUE" loads FAULT21.COM with those arguments, which stays
# resident and makes one DOS call of the run fail (see tests/dos/fault21.cpp); several,
# separated by ";", load one each (the last loaded sees a call first).
INT21_FAULT = "int21 "
# A setup "memory SIZE" starts the program through SQUEEZE.COM, which gives it
# a memory block of SIZE paragraphs ("+SIZE": its file's and PSP's and SIZE more;
# hexadecimal) and checks that it writes nothing outside that block (see
# tests/dos/squeeze.cpp). The tail must be one that the shell gives.
MEMORY = "memory "


def setup_lines_for(case, folder: pathlib.Path) -> list:
    if case.setup is None or case.setup.startswith(MEMORY):
        return []
    if case.setup.startswith(INT21_FAULT):
        return [b"\\BIN\\FAULT21.COM " + fault.strip().encode()
                for fault in case.setup[len(INT21_FAULT):].split(";")]
    return SETUPS[case.setup](case, folder)


# Batch lines that put back what a setup of the same name changed, once the status is taken.
SETUP_ENDS = {
    "dos_version_2_0": [b"VER SET 5 0"],
    "dos_version_1_10": [b"VER SET 5 0"],
    "dos_version_2_10": [b"VER SET 5 0"],
    "dos_version_2_10_create_refused": [b"VER SET 5 0"],
}

# Root ignores file modes; without these two capabilities it obeys them like any user.
WITHOUT_FILE_MODE_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]


def shell_gives(tail: bytes) -> bool:
    """Whether a batch line hands exactly this tail to the program (see above)."""
    if tail == b"":
        return True
    return (tail.startswith(b" ") and tail[-1:] not in (b" ", b"\t") and len(tail) <= 126
            and all(b >= 0x20 or b == 0x09 for b in tail)
            and not any(c in tail for c in b"<>|"))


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


def case_batch(tag: str, case, shell: bool, setup_lines: list) -> list:
    lines = [b"@ECHO OFF", b"CD \\" + tag.encode()]
    for key, value in (case.env or {}).items():
        lines.append(f"SET {key}={value}".encode("latin-1"))
    lines += setup_lines

    def start(program: bytes, output: bytes, squeezed: bool = False) -> bytes:
        redirect = b" >" + output
        if squeezed and case.setup is not None and case.setup.startswith(MEMORY):
            program = b"\\BIN\\SQUEEZE.COM " + case.setup[len(MEMORY):].encode() + b" " + program
        if shell:
            return program + case.tail.replace(b"%", b"%%") + redirect
        return b"\\BIN\\LAUNCH.COM \\TAIL\\" + tag.encode() + b".TL " + program + redirect

    # The same line with SHOWTAIL first, to see that the tail comes through as it is.
    lines.append(start(b"\\BIN\\SHOWTAIL.COM", b"\\TAIL\\" + tag.encode() + b".GOT"))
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
    lines += SETUP_ENDS.get(case.setup, [])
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
    return ["the program is not given the case's tail (see shell_gives in run_dos.py):",
            "    tail " + show(case.tail),
            "    got  " + show(got) + ("" if ended else " with no carriage return after it")]


def main() -> None:
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: run_dos.py COM_FILE [HELPER_FOLDER]")
    com_file = pathlib.Path(sys.argv[1]).resolve()
    helpers = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else com_file.parent / "tests" / "dos").resolve()
    keep = bool(os.environ.get("TIERFIX_E2E_KEEP"))
    base = pathlib.Path(tempfile.mkdtemp(prefix="tierfix-dos-"))
    try:
        run_all(com_file, helpers, base)
    finally:
        if keep:
            print(f"DOSBox drive kept in {base / 'C'}")
        else:
            shutil.rmtree(base, ignore_errors=True)


def run_all(com_file: pathlib.Path, helpers: pathlib.Path, base: pathlib.Path) -> None:
    drive = base / "C"
    drive.mkdir()
    for sub in ("BIN", "BAT", "TAIL", "OUT", "RC"):
        (drive / sub).mkdir()
    shutil.copyfile(com_file, drive / "BIN" / "TIERFIX.COM")
    for helper in HELPERS:
        shutil.copyfile(helpers / helper, drive / "BIN" / helper)

    tally = Tally()
    planned = []  # (case, tag, label)
    run_bat = [b"@ECHO OFF"]
    for case in cases_for("dos"):
        tag = "C%03d" % (len(planned) + 1)
        shell = shell_gives(case.tail)
        label = f"{case.name} (via {'shell' if shell else 'LAUNCH'}, {tag})"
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
        folder = drive / tag
        folder.mkdir()
        lay_out(folder, files)
        setup_lines = setup_lines_for(case, folder)
        (drive / "TAIL" / (tag + ".TL")).write_bytes(case.tail)
        batch = case_batch(tag, case, shell, setup_lines)
        (drive / "BAT" / (tag + ".BAT")).write_bytes(b"\r\n".join(batch) + b"\r\n")
        run_bat.append(b"CALL \\BAT\\" + tag.encode() + b".BAT")
        planned.append((case, tag, label))
    run_bat.append(b"EXIT")
    (drive / "RUN.BAT").write_bytes(b"\r\n".join(run_bat) + b"\r\n")

    dosbox_note = run_dosbox(base, drive)
    if dosbox_note:
        print(dosbox_note)

    for case, tag, label in planned:
        rc_path = drive / "RC" / (tag + ".TXT")
        if not rc_path.exists():
            tally.add(label, ["no status recorded: DOSBox stopped before the case ended"])
            continue
        low, high = (int(v) for v in rc_path.read_bytes().split())
        out_path = drive / "OUT" / (tag + ".TXT")
        output = out_path.read_bytes() if out_path.exists() else b""
        found = {name.upper(): data for name, data in read_folder(drive / tag).items()}
        shown_path = drive / "TAIL" / (tag + ".GOT")
        shown = shown_path.read_bytes() if shown_path.exists() else b""
        tally.add(label, tail_problems(case, shown) +
                  problems(case, output, (low, high), found, same_name=str.upper))
    tally.finish()


def run_dosbox(base: pathlib.Path, drive: pathlib.Path) -> str:
    """Runs RUN.BAT in DOSBox; gives a note when DOSBox did not end normally."""
    conf = base / "dosbox.conf"
    conf.write_text(CONF)
    home = base / "home"  # DOSBox keeps a configuration folder there
    home.mkdir()
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "SDL_VIDEODRIVER": "dummy",
        "SDL_AUDIODRIVER": "dummy",
    }
    command = ["timeout", "-k", "5", str(DOSBOX_TIMEOUT)]
    if os.geteuid() == 0:
        command += WITHOUT_FILE_MODE_OVERRIDE
    command += ["dosbox", "-conf", str(conf),
               "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT"]
    try:
        finished = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=DOSBOX_TIMEOUT + 30)
    except FileNotFoundError:
        return "DOSBox cannot be started: is the package dosbox installed?"
    if finished.returncode == 124:
        return f"DOSBox did not end within {DOSBOX_TIMEOUT} s"
    if finished.returncode != 0:
        return f"DOSBox ended with status {finished.returncode}:\n" + finished.stdout.decode("latin-1")
    return ""


if __name__ == "__main__":
    main()
