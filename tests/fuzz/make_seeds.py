# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Writes the fuzzers' seed inputs into a folder: the command tails of the end-to-end table
(tests/e2e/cases.py), their level texts and names, and a few hand-picked corners.

    make_seeds.py OUT     # OUT/number, OUT/command_line, OUT/full_path, OUT/typed_name
"""
import hashlib
import pathlib
import sys

import tests.command_line.windows as windows_line
from tests.e2e.cases import CASES

HERE = pathlib.Path(__file__).resolve().parent

NUMBER = [
    b"69", b" 6 9", b"- 1 2 . 5", b"\t\n\r-3", b"+7", b".5", b"5.", b"1.2.3", b"5-3", b"69 EXTRA",
    b"1E1", b"1e1", b"1D1", b"2E-1", b"5E", b"5E+", b"E5", b".", b"-0", b"0E99999",
    b"1E400", b"1E-400", b"1.7976931348623157E308", b"1.7976931348623158E308", b"4.9406564584124654E-324",
    b"2.4703282292062328E-324", b"2.2250738585072011E-308", b"9007199254740993", b"1234567890123456789",
    b"12345678901234567890123", b"0.000000000000000000000000000012345678901234567890", b"1" + b"0" * 140,
    b" " * 130 + b"69", b"1" * 127 + b"E1", b"0." + b"0" * 125 + b"1",
    b"&H10", b"&h10", b"&O10", b"&o10", b"&10", b"&17", b"&8", b"&", b"&H", b"&HZ", b"&H 10",
    b"&H45", b"&O105", b"&HFFFF", b"&H8000", b"&H7FFF", b"&H10000", b"&HFFFFFFFF", b"&H123456789",
    b"&H-10", b"&-7", b"&HFFFF&", b"&HFFFF%", b"&H8000%", b"&H-8000%", b"&H-8001%", b"&H10000%",
    b"&H7FFFFFFF&", b"&H80000000&", b"&H-80000000&", b"&H-80000001&", b"&H10@", b"&O37777777777",
    b"5%", b"5 %", b"4.5%", b"40000%", b"32767%", b"-32768%", b"32768%", b"-32769%", b"40000&",
    b"2147483647&", b"-2147483648&", b"2147483648&", b"5E0%", b"5#", b"5!", b"1.2345@", b"1.23456@",
    b"1.23450@", b"922337203685477.5807@", b"922337203685477.5808@", b"-922337203685477.5808@",
    b"-922337203685477.5809@", b"1E2@", b"%", b".%",
    b"0.5", b"1.5", b"2.5", b"-2.5", b"4.5", b"5.5", b"0.6", b"-0.4", b"69.5", b"32767.4", b"32767.5",
    b"-32768.5", b"-32768.6", b"40000", b"-32768.49999999999",
]

COMMAND_LINE = [
    b"", b" ", b"   ", b" ROVAKE00.GAM 69", b" rovake00.gam 5", b"  ROVAKE00.GAM 5", b" ROVAKE00.GAM 5 ",
    b" ROVAKE00.GAM  69", b" ROVAKE00.GAM 6 9", b" ROVAKE00.GAM 69 1", b" ROVAKE00.GAM 69 EXTRA",
    b" ROVAKE00.GAM 69 E1", b" ROVAKE00.GAM\t69", b" 5", b" ROVAKE00.GAM ", b" ROVAKE00.GAM 0",
    b" ROVAKE00.GAM 70", b" ROVAKE00.GAM -3", b" ROVAKE00.GAM abc", b" ROVAKE00.GAM 4.5",
    b" ROVAKE00.GAM 0.5", b" ROVAKE00.GAM 69.5", b" ROVAKE00.GAM &H45", b" ROVAKE00.GAM &O105",
    b" ROVAKE00.GAM &H46", b" ROVAKE00.GAM 1D1", b" ROVAKE00.GAM 5%", b" ROVAKE00.GAM 40000",
    b" ROVAKE00.GAM 1E400", b" ROVAKE00.GAM 4.5%", b" XROVAKE.GAM 5", b" ROVAKE00.DAT 5",
    b" C:ROVAKE00.GAM 5", b" ROVAKE.GAM 5", b" ROVAKE001.GAM 5", b" ROVAKE;.GAM 5", b" ROVAKE*.GAM 5",
    b" ROVAKE\\..\\A.GAM 5", b" ROVAKE/../../A.GAM 5", b" ROVAKE00.GAM 5\r junk", b" ROVAKE00.GAM 5\x00 junk",
    b"\tROVAKE00.GAM 5", b" ROVAKE00.GAM\t 5", b" ROVAKE00.GAM 5\t", b" ROVAKE\x84.GAM 5", b" ROVAKE00.GAM " + b"0" * 110 + b"5",
]

FULL_PATH = [
    b"ROVAKE00.GAM", b"rovake00.gam", b"ROVAKE001.GAM", b"ROVAKE;.GAM", b"C:ROVAKE00.GAM", b"c:\\A.B",
    b"@:X", b"B:X", b"Z:X", b"\\SAVES\\ROVAKE00.GAM", b"/SAVES/ROVAKE00.GAM", b"SAVES\\..\\X.GAM",
    b"..\\X", b"C:\\..", b".\\.\\X", b"...", b".X", b"A.B.C", b"ABCDEFGHIJKL.MNOPQ", b"A*.B?", b"*\\X",
    b"A\\", b"\\", b"A\\\\B", b"A\"B", b"A+B", b"A,B", b"A<B", b"A=B", b"A>B", b"A[B]", b"A|B", b"\x1fA",
    b"\x84\xe1.\xff", b"A" * 130, b"ABCDEFGH\\" * 15 + b"X",
]


# The typed-name harness's number for each code page it knows.
TYPED_NAME_CODE_PAGES = {850: 0, 932: 1, 936: 2, 949: 3, 950: 4, 1361: 5}
CODECS = {850: "cp850", 932: "cp932", 936: "gbk", 949: "cp949", 950: "cp950", 1361: "johab"}


def split(tail):
    """The name and the level text, split as the tool splits its command line."""
    line = tail.lstrip(b" ")
    for end in (b"\r", b"\x00"):
        line = line.split(end, 1)[0]
    if b" " not in line:
        return b"", line
    name, level = line.split(b" ", 1)
    return name, level


def write(folder, seeds):
    folder.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


def main():
    out = pathlib.Path(sys.argv[1])
    numbers, tails, names = list(NUMBER), list(COMMAND_LINE), list(FULL_PATH)
    for case in CASES:
        tail = case.tail
        tails.append(tail)
        name, level = split(tail)
        numbers.append(level)
        if name:
            names.append(name)
    write(out / "number", numbers)
    write(out / "command_line", [t for t in tails if len(t) <= 127])
    # The full-path harness reads the current drive and the drive facts from two bytes first;
    # the last two take names as DOS does, kept whole, and kept whole in UTF-8.
    facts = (b"\x03\x00", b"\x03\x25", b"\x01\x13", b"\x03\x40", b"\x03\x80")
    write(out / "full_path", [f + n for f in facts for n in names])
    # The typed-name harness reads the code page and the current directory from one byte
    # first: the names typed under a double-byte code page in the Windows cases, and the
    # others under each code page.
    typed_names = []
    for typed in windows_line.CASES:
        page = TYPED_NAME_CODE_PAGES.get(typed.code_page)
        if page is None:
            continue
        try:
            name, _ = split(typed.case.tail.decode("utf-8").encode(CODECS[typed.code_page]))
        except UnicodeEncodeError:  # a character the code page cannot hold, refused before the path
            continue
        typed_names += [bytes([page | directory << 3]) + name for directory in range(4)]
    typed_names += [bytes([page]) + n for page in TYPED_NAME_CODE_PAGES.values() for n in names]
    write(out / "typed_name", typed_names)


if __name__ == "__main__":
    main()
