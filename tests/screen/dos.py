# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""TIERFIX.COM drawing on the PC text screen, on one DOS (tests/targets/dos/engines.py): what the
screen shows afterwards.

    python3 -m tests.screen.dos ENGINE COM_FILE HELPER_FOLDER

HELPER_FOLDER holds SCREEN.COM (tests/targets/dos/screen.cpp) and TYPEKEYS.COM
(tests/targets/dos/typekeys.cpp). For each case SCREEN sets a video mode, puts the marker "<r>" at
the start of every row r and places the cursor; then it dumps the screen (cells, mode,
cursor position and shape, the BIOS's cursor record) before and after TIERFIX runs, with
the machine state that the program must give back (DOS's extended Ctrl-Break checking, the
divide-error and overflow vectors). For the key prompt, TYPEKEYS types keys ahead and once
the program waits for one. The cases of one emulated adapter run in one start of the DOS (a
VGA, an EGA, a CGA, a Hercules card for the monochrome adapter), on the adapters the engine
has. Ends with status 77 when the engine cannot run here. Set TIERFIX_SCREEN_KEEP=1 to keep
the drives (their paths are printed).
"""

import os
import pathlib
import shutil
import sys
import tempfile
from dataclasses import dataclass, field

from tests.harness.results import Tally
from tests.screen.screens import (SAVE, SAVE_NAME, USAGE_BYTES, patch_after_cursor_at_column_70, patch_from_last_row,
                                  patch_with_label_filling_the_row, patched, report_from_mid_row, screen_problems,
                                  usage_from_last_row, usage_from_mid_row, usage_on_cleared_screen, with_key_prompt,
                                  write_refused_after_column_70, write_refused_on_cleared_screen,
                                  write_refused_through_dos_from_last_row)
from tests.targets.dos.engines import ENGINES, SKIPPED, available

# The adapters of machines(), by the engines' names for them.
ADAPTERS = {"svga_s3": "vga", "ega": "ega", "cga": "cga", "hercules": "hercules"}

UNCHANGED = "unchanged"  # the screen after the run is the screen before it, cursor and all


@dataclass
class Case:
    name: str
    mode: int  # video mode set before the run
    rows: int  # 25, 28, 43 or 50 text rows
    cursor: tuple  # 1-based position before the run
    screen: object  # expected rows {row: text}, or UNCHANGED
    final_cursor: tuple = None  # 1-based; None: not compared
    shown_mode: tuple = None  # (mode, columns, rows) afterwards; None: the same as before
    tail: bytes = b""
    redirect: bytes = b""
    hide: bool = False  # the cursor is hidden before the run
    page1: bool = False  # page 1 is shown
    break_on: bool = False  # DOS's extended Ctrl-Break checking is on before the run (else off)
    # Keys for the key prompt: (typed ahead before the run, typed once the program waits for a
    # key); standard input stays the console. None: no keys.
    keys: tuple = None
    status: int = 0
    files: dict = field(default_factory=dict)  # expected files in the case's folder afterwards
    save_file: bool = False  # the sample save file lies in the case's folder
    read_only: bool = False  # ... and DOS may read it, not write it


def usage_cases(prefix, mode, columns, rows, mid_row, column, **more):
    screen, final = usage_from_mid_row(rows, mid_row)
    yield Case(f"{prefix}_{columns}x{rows}_mid_row", mode, rows, (mid_row, column), screen, final, **more)
    screen, final = usage_from_last_row(rows)
    yield Case(f"{prefix}_{columns}x{rows}_last_row", mode, rows, (rows, 5), screen, final, **more)


PATCH = dict(tail=b" ROVAKE00.GAM 69", save_file=True, files={SAVE_NAME: patched(SAVE, 69)})
# A save file that DOS may read, not write; standard input is not the console.
WRITE_REFUSED = dict(tail=b" ROVAKE00.GAM 69", redirect=b" <NUL", status=255, save_file=True, read_only=True,
                     files={SAVE_NAME: SAVE})


def machines():
    vga = [
        *usage_cases("vga", 0x03, 80, 25, 5, 10),
        *usage_cases("vga", 0x01, 40, 25, 3, 30),
        *usage_cases("vga", 0x03, 80, 50, 20, 1),
        *usage_cases("vga", 0x03, 80, 43, 30, 80),
        Case("vga_hidden_cursor_at_start", 0x03, 25, (1, 1), *usage_from_mid_row(25, 1), hide=True),
        # 28 rows are no screen the tool prints on: it switches to 25.
        Case("vga_28_rows_switched", 0x03, 28, (10, 10), *usage_on_cleared_screen(25), shown_mode=(3, 80, 25)),
        Case("vga_graphics_80_columns", 0x12, 25, (5, 5), *usage_on_cleared_screen(25), shown_mode=(3, 80, 25)),
        Case("vga_graphics_40_columns", 0x13, 25, (5, 5), *usage_on_cleared_screen(25), shown_mode=(1, 40, 25)),
        Case("vga_graphics_43_rows", 0x10, 43, (5, 5), *usage_on_cleared_screen(43), shown_mode=(3, 80, 43)),
        Case("vga_graphics_50_rows", 0x12, 50, (5, 5), *usage_on_cleared_screen(50), shown_mode=(3, 80, 50)),
        *usage_cases("vga_page_1", 0x03, 80, 25, 9, 40, page1=True),
        # The cursor record of page 1 follows the print position, so the report after the
        # stored level lands on the row below it; page 0's record is left alone.
        Case("vga_page_1_write_refused_column_70", 0x03, 25, (5, 70), *write_refused_after_column_70(25, 5),
             **WRITE_REFUSED, page1=True),
        # Regression: after the switch to a text mode, which shows page 0, the cursor record
        # and the cursor at the end stayed on page 1, so the report and the next prompt came
        # out at the top of the screen.
        Case("vga_page_1_graphics_switched", 0x0D, 25, (5, 5), *usage_on_cleared_screen(25), shown_mode=(1, 40, 25),
             page1=True),
        Case("vga_page_1_28_rows_write_refused", 0x03, 28, (10, 10), *write_refused_on_cleared_screen(25),
             shown_mode=(3, 80, 25), **WRITE_REFUSED, page1=True),
        Case("vga_redirected_to_file", 0x03, 25, (25, 5), UNCHANGED, redirect=b" >OUT.TXT",
             files={"OUT.TXT": USAGE_BYTES}, break_on=True),
        Case("vga_redirected_to_nul", 0x03, 25, (25, 5), UNCHANGED, redirect=b" >NUL"),
        # A level outside the 16-bit range stops with a run-time error before anything is
        # printed. Standard input is not the console, so no key is waited for.
        Case("vga_runtime_error", 0x03, 25, (5, 10), *report_from_mid_row(25, 5),
             tail=b" ROVAKE00.GAM 40000", redirect=b" <NUL", status=255),
        # The Ctrl-Break checking found on is set back after a normal end and after a report.
        Case("vga_break_on_runtime_error", 0x03, 25, (5, 10), *report_from_mid_row(25, 5),
             tail=b" ROVAKE00.GAM 40000", redirect=b" <NUL", status=255, break_on=True),
        Case("vga_patch_column_70", 0x03, 25, (5, 70), *patch_after_cursor_at_column_70(25, 5, 69), **PATCH),
        Case("vga_patch_label_fills_80_columns", 0x03, 25, (5, 66), *patch_with_label_filling_the_row(25, 5, 80, 69),
             **PATCH),
        Case("vga_patch_label_fills_40_columns", 0x01, 25, (5, 26), *patch_with_label_filling_the_row(25, 5, 40, 69),
             **PATCH),
        Case("vga_break_on_patch", 0x03, 25, (5, 70), *patch_after_cursor_at_column_70(25, 5, 69), **PATCH,
             break_on=True),
        Case("vga_patch_last_row", 0x03, 25, (25, 5), *patch_from_last_row(25, 5, 69), **PATCH),
        Case("vga_patch_50_rows_last_row", 0x03, 50, (50, 9), *patch_from_last_row(50, 9, 69), **PATCH),
        # With standard input the console, the prompt waits for a key: the key typed ahead is
        # discarded before the wait, the first of those typed during it ends the wait without
        # echo, and the second of them is discarded.
        Case("vga_key_prompt_runtime_error", 0x03, 25, (5, 10), *with_key_prompt(report_from_mid_row(25, 5)),
             tail=b" ROVAKE00.GAM 40000", status=255, keys=("x", "kj")),
        Case("vga_key_prompt_write_refused", 0x03, 25, (5, 70), *with_key_prompt(write_refused_after_column_70(25, 5)),
             tail=b" ROVAKE00.GAM 69", status=255, save_file=True, read_only=True, files={SAVE_NAME: SAVE},
             keys=("x", "kj")),
        # The report comes through DOS console output, which starts at the print position.
        Case("vga_write_refused_column_70", 0x03, 25, (5, 70), *write_refused_after_column_70(25, 5),
             tail=b" ROVAKE00.GAM 69", redirect=b" <NUL", status=255, save_file=True, read_only=True,
             files={SAVE_NAME: SAVE}),
        Case("vga_write_refused_last_row", 0x03, 25, (25, 5), *write_refused_through_dos_from_last_row(25, 5),
             tail=b" ROVAKE00.GAM 69", redirect=b" <NUL", status=255, save_file=True, read_only=True,
             files={SAVE_NAME: SAVE}),
    ]
    ega = [
        *usage_cases("ega", 0x03, 80, 25, 5, 10),
        Case("ega_graphics_43_rows", 0x10, 43, (5, 5), *usage_on_cleared_screen(43), shown_mode=(3, 80, 43)),
        Case("ega_graphics_page_1_write_refused", 0x10, 25, (5, 5), *write_refused_on_cleared_screen(25),
             shown_mode=(3, 80, 25), **WRITE_REFUSED, page1=True),
        *usage_cases("ega", 0x03, 80, 43, 30, 1),
        *usage_cases("ega", 0x01, 40, 25, 12, 40),
    ]
    cga = [
        *usage_cases("cga", 0x03, 80, 25, 5, 10),
        Case("cga_patch_40x25_last_row", 0x01, 25, (25, 5), *patch_from_last_row(25, 5, 69), **PATCH),
        *usage_cases("cga", 0x01, 40, 25, 7, 2),
        Case("cga_graphics_40_columns", 0x04, 25, (3, 3), *usage_on_cleared_screen(25), shown_mode=(1, 40, 25)),
        Case("cga_graphics_80_columns", 0x06, 25, (3, 3), *usage_on_cleared_screen(25), shown_mode=(3, 80, 25)),
    ]
    hercules = [
        *usage_cases("monochrome", 0x07, 80, 25, 5, 10),
        Case("monochrome_hidden_cursor_at_start", 0x07, 25, (8, 1), *usage_from_mid_row(25, 8), hide=True),
        Case("monochrome_patch_column_70", 0x07, 25, (5, 70), *patch_after_cursor_at_column_70(25, 5, 69), **PATCH),
    ]
    return {"svga_s3": vga, "ega": ega, "cga": cga, "hercules": hercules}


def read_dump(path):
    data = path.read_bytes()
    head, _, cells = data.partition(b"\r\n")
    words = head.decode().split()
    values = {}
    at = 0
    while at < len(words):
        name = words[at]
        at += 1
        numbers = []
        while at < len(words) and words[at].isdigit():
            numbers.append(int(words[at]))
            at += 1
        values[name] = numbers[0] if len(numbers) == 1 else tuple(numbers)
    columns, rows = values["columns"], values["rows"]
    if len(cells) != columns * rows * 2:
        raise ValueError(f"{path.name}: {len(cells)} bytes of cells for {columns}x{rows}")
    values["text"] = {r + 1: cells[r * columns * 2:(r + 1) * columns * 2:2].decode("latin-1").rstrip()
                      for r in range(rows)}
    values["attributes"] = set(cells[1::2])
    values["cells"] = cells
    return values


def underline(mode):
    return (11, 12) if mode == 7 else (6, 7)


def case_problems(case, before, after, status, folder):
    problems = []
    if status != case.status:
        problems.append(f"exit status {status}, expected {case.status}")
    for key, what in (("break", "Ctrl-Break checking"), ("int0", "divide-error vector"),
                      ("int4", "overflow vector")):
        if before[key] != after[key]:
            problems.append(f"{what} {before[key]} before the run, {after[key]} after it")
    if case.keys is not None:
        if after["typed"] == 2:
            problems.append("TYPEKEYS saw no wait for a key; its clock typed the keys after 20 s")
        elif after["typed"] != 1:
            problems.append("the program did not wait for a key with the keys typed ahead discarded")
        if after["keys"] != 0:
            problems.append(f"{after['keys']} keys left in the keyboard buffer after the run")
    if case.screen == UNCHANGED:
        for key in ("mode", "columns", "rows", "cursor", "shape", "record", "cells"):
            if before[key] != after[key]:
                problems.append(f"{key} changed" + ("" if key == "cells" else f": {before[key]} -> {after[key]}"))
        if before["cells"] != after["cells"]:
            problems += screen_problems(before["text"], after["text"])
    else:
        problems += screen_problems(case.screen, after["text"])
        mode = case.shown_mode or (before["mode"], before["columns"], before["rows"])
        if (after["mode"], after["columns"], after["rows"]) != mode:
            problems.append(f"mode {after['mode']} {after['columns']}x{after['rows']} afterwards, expected {mode}")
        page = 0 if case.shown_mode else before["page"]  # a mode switch shows page 0
        if after["page"] != page:
            problems.append(f"page {after['page']} shown afterwards, expected {page}")
        if before["page"] != 0 and not case.shown_mode and after["record0"] != before["record0"]:
            problems.append(f"page 0's cursor record {before['record0']} before the run, {after['record0']} after")
        if after["attributes"] != {7}:
            problems.append(f"cell attributes {sorted(after['attributes'])}, expected 7 only")
        first, last = before["shape"]
        hidden = first > last or first & 0x20
        shape = underline(after["mode"]) if hidden else (first, last)
        if after["shape"] != shape:
            problems.append(f"cursor shape {after['shape']}, expected {shape}")
        if case.final_cursor is not None:
            at = (after["cursor"][0] + 1, after["cursor"][1] + 1)
            if at != case.final_cursor:
                problems.append(f"cursor at {at}, expected {case.final_cursor}")
            if after["record"] != after["cursor"]:
                problems.append(f"BIOS cursor record {after['record']}, cursor {after['cursor']}")
    for name, expected in case.files.items():
        path = folder / name
        got = path.read_bytes() if path.exists() else None
        if got != expected:
            problems.append(f"{name}: {got!r}, expected {expected!r}")
    if problems:
        problems.append("screen afterwards:")
        problems += [f"  {r:2}|{after['text'][r]}" for r in sorted(after["text"])]
    return problems


def case_lines(n, case):
    tag = b"C%03d" % n
    prep = b"\\BIN\\SCREEN PREP %x %d %d %d" % (case.mode, case.rows, case.cursor[0], case.cursor[1])
    if case.hide:
        prep += b" HIDE"
    if case.page1:
        prep += b" PAGE1"
    if case.break_on:
        prep += b" BREAK"
    keys = []
    if case.keys is not None:
        keys = [b"\\BIN\\TYPEKEYS %s %s" % (case.keys[0].encode(), case.keys[1].encode())]
    return [
        b"CD \\" + tag,
        prep,
        b"\\BIN\\SCREEN DUMP \\DMP\\" + tag + b".BEF",
        *keys,
        b"\\BIN\\TIERFIX.COM" + case.tail + case.redirect,
        b"IF ERRORLEVEL 255 GOTO S%03dA" % n,
        b"IF ERRORLEVEL 1 GOTO S%03dB" % n,
        b"ECHO 0 >\\RC\\" + tag + b".TXT",
        b"GOTO S%03dC" % n,
        b":S%03dB" % n,
        b"ECHO 1 >\\RC\\" + tag + b".TXT",
        b"GOTO S%03dC" % n,
        b":S%03dA" % n,
        b"ECHO 255 >\\RC\\" + tag + b".TXT",
        b":S%03dC" % n,
        # The status lines write only to files, so the screen is still the program's.
        b"\\BIN\\SCREEN DUMP \\DMP\\" + tag + b".AFT",
        b"CD \\",
    ]


def run_machine(engine, machine, cases, com_file, helpers, base):
    """Runs the cases on one emulated adapter; gives (case, problems) for each."""
    drive = base / machine / "C"
    for sub in ("BIN", "DMP", "RC"):
        (drive / sub).mkdir(parents=True)
    shutil.copyfile(com_file, drive / "BIN" / "TIERFIX.COM")
    shutil.copyfile(helpers / "SCREEN.COM", drive / "BIN" / "SCREEN.COM")
    shutil.copyfile(helpers / "TYPEKEYS.COM", drive / "BIN" / "TYPEKEYS.COM")
    lines = [b"@ECHO OFF"]
    for n, case in enumerate(cases, 1):
        folder = drive / ("C%03d" % n)
        folder.mkdir()
        if case.save_file:
            (folder / SAVE_NAME).write_bytes(SAVE)
        if case.read_only:
            lines += engine.read_only(drive, folder.name + "/" + SAVE_NAME)
        lines += case_lines(n, case)

    note = engine.run(drive, lines, machine=ADAPTERS[machine])
    results = []
    for n, case in enumerate(cases, 1):
        tag = "C%03d" % n
        try:
            before = read_dump(drive / "DMP" / (tag + ".BEF"))
            after = read_dump(drive / "DMP" / (tag + ".AFT"))
            status = int((drive / "RC" / (tag + ".TXT")).read_text().split()[0])
        except (OSError, ValueError) as e:
            results.append((case, [f"no dump or status: {e}"] + ([note] if note else [])))
            continue
        results.append((case, case_problems(case, before, after, status, drive / tag)))
    return results


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ENGINES:
        sys.exit("usage: python3 -m tests.screen.dos {" + ",".join(ENGINES) + "} COM_FILE HELPER_FOLDER")
    engine = available(sys.argv[1])
    if engine is None:
        return SKIPPED
    com_file = pathlib.Path(sys.argv[2]).resolve()
    helpers = pathlib.Path(sys.argv[3]).resolve()
    keep = bool(os.environ.get("TIERFIX_SCREEN_KEEP"))
    base = pathlib.Path(tempfile.mkdtemp(prefix="tierfix-screen-"))
    tally = Tally()
    try:
        for machine, cases in machines().items():
            if ADAPTERS[machine] not in engine.machines:
                print(f"skipped {machine}: {engine.name} has no such adapter")
                continue
            skipped = {case.name: engine.screen_skips.get(case.name) for case in cases}
            for name, reason in skipped.items():
                if reason:
                    print(f"SKIP {name}: {reason}")
            cases = [case for case in cases if not skipped[case.name]]
            for case, problems in run_machine(engine, machine, cases, com_file, helpers, base):
                tally.add(case.name, problems)
    finally:
        if keep:
            print(f"drives kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)
    return tally.status()


if __name__ == "__main__":
    sys.exit(main())
