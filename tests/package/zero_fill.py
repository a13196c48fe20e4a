# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""No program stores zero-filled storage in its file: the text space and the environment block
(96 KiB, zero at start) belong where the loader makes them, not in the image.

    python3 -m tests.package.zero_fill PROGRAM...

Each program is read as it is shipped (the page's WebAssembly module from inside the page;
of an ELF file, what its loadable segments hold, without the padding that aligns the next
segment to the largest page the processor may have, 64 KiB on arm64) and its longest run of
zero bytes must stay below ZERO_RUN_MAX. Alignment padding inside a segment stays below it;
any one of the zero-filled areas does not.
"""

import base64
import pathlib
import re
import struct
import sys

from tests.harness.results import Tally

ZERO_RUN_MAX = 8192


PT_LOAD = 1


def elf_segments(data: bytes) -> list:
    """The bytes each loadable segment of a little-endian ELF file holds."""
    wide = data[4] == 2
    header = "<16xHHIQQQIHHHHHH" if wide else "<16xHHIIIIIHHHHHH"
    _, _, _, _, phoff, _, _, _, phentsize, phnum, _, _, _ = struct.unpack_from(header, data)
    segments = []
    for i in range(phnum):
        at = phoff + i * phentsize
        if wide:
            kind, _, offset, _, _, size = struct.unpack_from("<IIQQQQ", data, at)
        else:
            kind, offset, _, _, size = struct.unpack_from("<IIIII", data, at)
        if kind == PT_LOAD:
            segments.append(data[offset:offset + size])
    return segments


def stored_blocks(path: pathlib.Path) -> list:
    data = path.read_bytes()
    if path.suffix == ".html":
        module = re.search(rb"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", data)
        return [base64.b64decode(module.group(1))] if module else []
    if data.startswith(b"\x7fELF"):
        return elf_segments(data)
    return [data]


def longest_zero_run(blocks: list) -> int:
    return max((len(run) for block in blocks for run in re.findall(rb"\0+", block)), default=0)


def main() -> int:
    tally = Tally()
    for name in sys.argv[1:]:
        path = pathlib.Path(name)
        blocks = stored_blocks(path)
        run = longest_zero_run(blocks)
        problem = [] if blocks and run < ZERO_RUN_MAX else ["no module found" if not blocks else
                                                            f"stores {run} zero bytes in a row"]
        tally.add(f"{path}: {sum(len(block) for block in blocks)} bytes stored", problem)
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
