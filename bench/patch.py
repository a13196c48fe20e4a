#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""The same patch in plain Python, for comparison: patch.py FILE LEVEL."""
import os
import sys


def item(value):
    return (b" " if value >= 0 else b"") + str(value).encode() + b" "


name, level = sys.argv[1], int(sys.argv[2])
out = sys.stdout.buffer
with open(name, "r+b", buffering=0) as f:
    f.seek(102)
    stored = int.from_bytes(f.read(2).ljust(2, b"\0"), "little", signed=True)
    out.write(b"Level was    : " + item(stored) + b"\r\n\r\n")
    f.seek(102)
    f.write(level.to_bytes(2, "little", signed=True))
    f.seek(102)
    stored = int.from_bytes(f.read(2), "little", signed=True)
    out.write(b"Level is now : " + item(stored) + b"\r\n" + item(stored) + b"\r\n\r\nReady.\r\n\r\n")
    os.fsync(f.fileno())
