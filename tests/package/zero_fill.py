#!/usr/bin/env python3
"""No program stores zero-filled storage in its file: the text space and the environment block
(96 KiB, zero at start) belong where the loader makes them, not in the image.

    zero_fill.py PROGRAM...

Each program is read as it is shipped (the page's WebAssembly module from inside the page)
and its longest run of zero bytes must stay below ZERO_RUN_MAX. Alignment padding (up to a
page of 4 KiB in an ELF file) stays below it; any one of the zero-filled areas does not.
"""

import base64
import pathlib
import re
import sys

ZERO_RUN_MAX = 8192


def image_bytes(path: pathlib.Path) -> bytes:
    data = path.read_bytes()
    if path.suffix == ".html":
        module = re.search(rb"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", data)
        return base64.b64decode(module.group(1)) if module else b""
    return data


def longest_zero_run(data: bytes) -> int:
    return max((len(run) for run in re.findall(rb"\0+", data)), default=0)


def main() -> int:
    failed = 0
    for name in sys.argv[1:]:
        path = pathlib.Path(name)
        data = image_bytes(path)
        run = longest_zero_run(data)
        problem = "" if data and run < ZERO_RUN_MAX else (" (no module found)" if not data else
                                                          f" stores {run} zero bytes in a row")
        print(("FAIL " if problem else "ok   ") + f"{path.name}: {len(data)} bytes{problem}")
        failed += bool(problem)
    print(f"{failed} failed" if failed else "all passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
