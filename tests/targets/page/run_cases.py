# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs the end-to-end cases for the page in one browser engine.

    python3 -m tests.e2e.run page ENGINE TIERFIX_HTML      (ENGINE: chromium, firefox or webkit)

Each case runs on an empty drive C: that holds the case's files, with standard output
redirected to TIERFIX.OUT on the drive (the page's "> TIERFIX.OUT"), which is the output the
case checks and is left out of the files compared. The tail is given as bytes, as DOS hands
it over; a tail over 127 bytes gets the usage text. The page must make no network request.
"""

import pathlib

from tests.e2e.cases import cases_for
from tests.e2e.check import problems
from tests.harness.results import Tally
from tests.targets.page import ABILITIES
from tests.targets.page.page_runner import PageRunner

OUTPUT_FILE = "TIERFIX.OUT"
# Special arrangements, by the name a case gives in `setup`: keyword arguments of a run.
SETUPS = {"readonly": {"read_only": True}}


def check(runner: PageRunner, case) -> list:
    answer = runner.run(case.tail, case.files, case.env, **SETUPS.get(case.setup, {}))
    if answer["timedOut"]:
        return ["the run did not end"]
    files = answer["files"]
    output = files.pop(OUTPUT_FILE, None)
    if output is None:
        return [f"no {OUTPUT_FILE} on the drive"]
    lines = problems(case, output, answer["status"], files)
    lines += ["requested " + r for r in answer["requests"]]
    lines += ["page error " + e for e in answer["errors"]]
    return lines


def run_cases(arguments: list) -> int:
    if len(arguments) != 2:
        return "usage: python3 -m tests.e2e.run page ENGINE TIERFIX_HTML"
    tally = Tally()
    with PageRunner(pathlib.Path(arguments[1]).resolve(), arguments[0]) as runner:
        for case in cases_for(ABILITIES):
            if case.setup is not None and case.setup not in SETUPS:
                tally.add(case.name, [f"no arrangement {case.setup!r} for the page"])
                continue
            tally.add(case.name, check(runner, case))
    return tally.status()
