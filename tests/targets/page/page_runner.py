# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The page in a browser engine (chromium, firefox or webkit), driven through
run_cases.js: one browser for many runs, each on a fresh drive C:."""

import json
import os
import pathlib
import subprocess

from tests.harness.waiting import LIMIT

HERE = pathlib.Path(__file__).resolve().parent


class PageRunner:
    def __init__(self, page: pathlib.Path, engine: str = "chromium"):
        self.process = subprocess.Popen([os.environ.get("TIERFIX_NODE", "node"), str(HERE / "run_cases.js"), engine, str(page)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def run(self, tail: bytes, files=None, env=None, read_only=False, redirect=True) -> dict:
        """Runs the program with `tail` on a drive holding `files` ({"DIR/NAME": bytes}).
        Gives the answer of run_cases.js, with the files as bytes."""
        request = {"tail": list(tail), "files": {n: list(b) for n, b in (files or {}).items()},
                   "readOnly": read_only, "redirect": redirect,
                   "environment": [f"{k}={v}" for k, v in (env or {}).items()]}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the browser ended")
        answer = json.loads(line)
        answer["files"] = {n: bytes(b) for n, b in answer["files"].items()}
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=LIMIT)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
