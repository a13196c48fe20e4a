# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The calls of the tool that the report-address tests make fail, on every program, and the
check that a report names the return point of its call."""

import re

REPORT = re.compile(rb"\r\n(.+) in module TIERFIX  at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n")

# (command tail, the report's message, the tool's function, the service it calls there)
CASES = [
    (" ROVAKE00.GAM 40000", "Overflow", "toolEntry()", "toInteger(Number)"),
    (" ROVAKE00.GAM 4.5%", "Type mismatch", "toolEntry()", "numberValue(TextView)"),
    (" ROVAKE001.GAM 5", "Bad file name", "patchLevel(ToolVariables&)", "openBinary(TextView, short)"),
]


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
