# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The address in the page's run-time error report names the tool's own call into the
failing service.

    python3 -m tests.report_address.page ENGINE TIERFIX_HTML      (ENGINE: chromium or firefox)

The page reports the byte offset of the call in its WebAssembly module, as the browser's
stack trace gives it: the high half as base, the low half as offset. Each case of
calls.py makes a different call of the tool fail, in the page in the browser
engine; the instruction at the reported offset of the module embedded in the page must
be a call of the named service, inside the named function of the tool (function names from
the symbol map tierfix.html.symbols beside the page; instructions from llvm-objdump).
"""

import base64
import pathlib
import re
import subprocess
import sys
import tempfile

from tests.harness.results import report_problems
from tests.harness.saves import SAVE, SAVE_NAME
from tests.report_address.calls import CASES, REPORT
from tests.targets.page.page_runner import PageRunner

OBJDUMP = "llvm-objdump-14"


def embedded_module(page: pathlib.Path) -> bytes:
    found = re.search(rb"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", page.read_bytes())
    if not found:
        raise LookupError(f"no WebAssembly module in {page}")
    return base64.b64decode(found.group(1))


def leb128(data: bytes, at: int):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def sections(module: bytes):
    """(section id, offset of its contents) for each section of the module."""
    at = 8  # past the magic number and the version
    while at < len(module):
        kind = module[at]
        size, at = leb128(module, at + 1)
        yield kind, at
        at += size


CODE_SECTION, IMPORT_SECTION = 10, 2


def code_section_start(module: bytes) -> int:
    """The module offset of the code section's contents, where llvm-objdump counts from."""
    return next(at for kind, at in sections(module) if kind == CODE_SECTION)


def imported_functions(module: bytes) -> int:
    """Functions are numbered imports first; the import section tells how many there are."""
    at = next((at for kind, at in sections(module) if kind == IMPORT_SECTION), None)
    if at is None:
        return 0
    count, at = leb128(module, at)
    functions = 0
    for _ in range(count):
        for _name in range(2):  # module and field names
            n, at = leb128(module, at)
            at += n
        kind = module[at]
        at += 1
        if kind == 0:  # a function: its type
            functions += 1
            _, at = leb128(module, at)
        elif kind in (1, 2):  # a table (element type, limits) or a memory (limits)
            at += kind == 1
            flags, at = leb128(module, at)
            _, at = leb128(module, at)
            if flags & 1:
                _, at = leb128(module, at)
        else:  # a global: value type and mutability
            at += 2
    return functions


def read_symbols(path: pathlib.Path) -> dict:
    """{function index: name}, with the map's \\xx escapes undone."""
    names = {}
    for line in path.read_text().splitlines():
        index, _, name = line.partition(":")
        names[int(index)] = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)
    return names


def instructions(module: bytes, symbols: dict) -> dict:
    """{module offset of an instruction: (name of its function, the instruction)}, calls
    written as "call NAME"."""
    with tempfile.NamedTemporaryFile(suffix=".wasm") as f:
        f.write(module)
        f.flush()
        text = subprocess.run([OBJDUMP, "-d", f.name], capture_output=True, text=True, check=True).stdout
    start = code_section_start(module)
    index = imported_functions(module) - 1
    found = {}
    for line in text.splitlines():
        if re.match(r"^[0-9a-f]+ <.*>:$", line) and not line.endswith("<CODE>:"):
            index += 1
            continue
        m = re.match(r"^\s+([0-9a-f]+):(?:\s[0-9a-f]{2})+\s+\t(.*)$", line)
        if m:
            instruction = m.group(2).strip()
            call = re.fullmatch(r"call\s+(\d+)", instruction)
            if call:
                instruction = "call " + symbols.get(int(call.group(1)), call.group(1))
            found[start + int(m.group(1), 16)] = (symbols.get(index, str(index)), instruction)
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: python3 -m tests.report_address.page ENGINE TIERFIX_HTML")
    engine, page = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    module = embedded_module(page)
    symbols = read_symbols(page.with_name(page.name + ".symbols"))
    at = instructions(module, symbols)
    problems = []
    addresses = set()
    with PageRunner(page, engine) as runner:
        for tail, message, function, service in CASES:
            answer = runner.run(tail.encode(), {SAVE_NAME: SAVE})
            output = answer["files"].get("TIERFIX.OUT", b"")
            found = REPORT.fullmatch(output)
            if not found or found.group(1).decode("latin-1") != message:
                problems.append(f"{tail!r}: output {output!r}, not the report of {message!r}")
                continue
            address = int(found.group(2), 16) << 16 | int(found.group(3), 16)
            addresses.add(address)
            where, instruction = at.get(address, ("nowhere", "no instruction"))
            if where != function or instruction != "call " + service:
                problems.append(f"{tail!r}: {address:08X} is '{instruction}' in {where}, "
                                f"not the call of {service} in {function}")
    if len(addresses) != len(CASES) and not problems:
        problems.append(f"the call sites share addresses: {sorted(addresses)}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
