# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The sample save file that the tests patch, and the level word inside it."""

import pathlib

REPO = pathlib.Path(__file__).resolve().parents[2]
LEVEL_OFFSET = 102
SAVE_NAME = "ROVAKE00.GAM"
SAVE = (REPO / "samples" / SAVE_NAME).read_bytes()
SAVE_LEVEL = int.from_bytes(SAVE[LEVEL_OFFSET:LEVEL_OFFSET + 2], "little", signed=True)


def patched(before: bytes, level: int) -> bytes:
    """The save file with its level word (16-bit signed, little-endian) set to `level`."""
    word = level.to_bytes(2, "little", signed=True)
    return before[:LEVEL_OFFSET] + word + before[LEVEL_OFFSET + 2:]
