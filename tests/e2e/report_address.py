#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The address in the run-time error report, on both programs: it names the tool's own call
into the failing service.

    report_address.py TIERFIX [TIERFIX.COM]

Each case makes a different call of the tool fail. The address "BASE:OFFSET" of its report
must be the return point of that call: in the disassembly (objdump) of the program, the
instruction before it is a call of the named service, inside the named function of the
tool. The base stands for the tool's code: on Linux the program image's address above 64
KiB (where the image lies at a fixed place), on DOS the program's segment, the same in every
run. TIERFIX.COM is checked when it is
given, in one DOSBox run, against TIERFIX.elf beside it.

For a build for another processor, TIERFIX_EMULATOR (see harness.emulator) runs it and
TIERFIX_BINUTILS is the prefix of its objdump and nm ("aarch64-linux-gnu-").
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from cases import SAVE, SAVE_NAME  # noqa: E402
from harness import emulator  # noqa: E402
from waiting import LIMIT  # noqa: E402
CONF = "[sdl]\noutput=surface\n[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
BINUTILS = os.environ.get("TIERFIX_BINUTILS", "")
EM_ARM = 40  # 32-bit ARM in the ELF header
REPORT = re.compile(rb"\r\n(.+) in module TIERFIX  at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n")

# (command tail, the report's message, the tool's function, the service it calls there)
CASES = [
    (" ROVAKE00.GAM 40000", "Overflow", "toolEntry()", "toInteger(Number)"),
    (" ROVAKE00.GAM 4.5%", "Type mismatch", "toolEntry()", "numberValue(TextView)"),
    (" ROVAKE001.GAM 5", "Bad file name", "patchLevel(ToolVariables&)", "openBinary(TextView, short)"),
]


def disassembly(program, machine_options):
    """{address of an instruction: (the function it lies in, the instruction before it)}."""
    text = subprocess.run([BINUTILS + "objdump", "-d", "-C", "--no-show-raw-insn", *machine_options, str(program)],
                          capture_output=True, text=True, check=True).stdout
    after = {}
    function = None
    previous = None
    for line in text.splitlines():
        header = re.match(r"^([0-9a-f]+) <(.*)>:$", line)
        if header:
            function = header.group(2)
            previous = None
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(.*)$", line)
        if instruction:
            address = int(instruction.group(1), 16)
            if previous is not None:
                after[address] = (function, previous)
            previous = instruction.group(2)
    return after


def symbol(program, name):
    for line in subprocess.run([BINUTILS + "nm", str(program)], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    raise LookupError(f"{name} not in {program}")


def by_offset(after, start):
    """The return points by their 16-bit offset from `start`: {offset: [(function, instruction)]}."""
    points = {}
    for address, point in after.items():
        points.setdefault((address - start) & 0xFFFF, []).append(point)
    return points


def site_problems(what, output, case, points, thumb=False):
    """What is wrong with the report in `output`; gives also the base it shows. With `thumb`
    (32-bit ARM's Thumb code), a return address has its lowest bit set, which marks the
    instruction set, not a byte."""
    _, message, function, service = case
    found = REPORT.fullmatch(output)
    if not found or found.group(1).decode("latin-1") != message:
        return [f"{what}: output {output!r}, not the report of {message!r}"], None
    base, offset = int(found.group(2), 16), int(found.group(3), 16)
    if thumb and offset & 1:
        offset -= 1
    call = re.compile(r"(call\S*|blx?)\s+[0-9a-f]+ <" + re.escape(service) + ">$")
    if not any(where == function and call.match(instruction) for where, instruction in points.get(offset, [])):
        follows = "; ".join(f"'{i}' in {w}" for w, i in points.get(offset, [])[:3]) or "no instruction"
        return [f"{what}: {base:04X}:{offset:04X} follows {follows}, not the call of {service} in {function}"], base
    return [], base


def host_problems(program):
    image = symbol(program, "__executable_start")
    # A position-independent build (the sanitizers') lies where the system puts it.
    header = program.read_bytes()[:20]
    fixed_image = int.from_bytes(header[16:18], "little") == 2  # ELF type EXEC
    thumb = int.from_bytes(header[18:20], "little") == EM_ARM
    # The offset counts from the image's start, in 16 bits.
    points = by_offset(disassembly(program, []), image)
    problems = []
    with tempfile.TemporaryDirectory(prefix="tierfix-address-") as folder:
        for case in CASES:
            (pathlib.Path(folder) / SAVE_NAME).write_bytes(SAVE)
            run = subprocess.run([*emulator(), str(program), *case[0].split()], cwd=folder, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=LIMIT)
            found, base = site_problems(f"host {case[0]!r}", run.stdout, case, points, thumb)
            problems += found
            if fixed_image and base is not None and base != (image >> 16) & 0xFFFF:
                problems.append(f"host {case[0]!r}: base {base:04X}, the image lies at {image:X}")
    return problems


def dos_problems(com_file):
    elf = com_file.with_suffix(".elf")
    points = by_offset(disassembly(elf, ["-Mi8086"]), 0)  # linked at its offsets in the segment
    base_folder = pathlib.Path(tempfile.mkdtemp(prefix="tierfix-address-"))
    try:
        drive = base_folder / "C"
        drive.mkdir()
        shutil.copyfile(com_file, drive / "TIERFIX.COM")
        lines = [b"@ECHO OFF"]
        for n, case in enumerate(CASES):
            (drive / f"C{n}").mkdir()
            (drive / f"C{n}" / SAVE_NAME).write_bytes(SAVE)
            tail = case[0].encode().replace(b"%", b"%%")  # a batch line's "%%" gives "%"
            lines += [b"CD \\C%d" % n, b"\\TIERFIX.COM" + tail + b" >OUT.TXT", b"CD \\"]
        lines.append(b"EXIT")
        (drive / "RUN.BAT").write_bytes(b"\r\n".join(lines) + b"\r\n")
        (base_folder / "dosbox.conf").write_text(CONF)
        (base_folder / "home").mkdir()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(base_folder / "home"),
               "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
        subprocess.run(["timeout", "-k", "5", f"{LIMIT:g}", "dosbox", "-conf", str(base_folder / "dosbox.conf"),
                        "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=LIMIT + 30)
        problems = []
        bases = set()
        for n, case in enumerate(CASES):
            out = drive / f"C{n}" / "OUT.TXT"
            output = out.read_bytes() if out.exists() else b""
            found, base = site_problems(f"dos {case[0]!r}", output, case, points)
            problems += found
            bases.add(base)
        if len(bases) != 1 or None in bases or 0 in bases:
            problems.append(f"dos: bases {sorted(b for b in bases if b is not None)}: one segment, "
                            "the program's, was expected")
        return problems
    finally:
        shutil.rmtree(base_folder, ignore_errors=True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: report_address.py TIERFIX [TIERFIX.COM]")
    problems = host_problems(pathlib.Path(sys.argv[1]).resolve())
    if len(sys.argv) == 3:
        problems += dos_problems(pathlib.Path(sys.argv[2]).resolve())
    for p in problems:
        print("FAIL " + p)
    print(f"{len(problems)} problems" if problems else "all passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
