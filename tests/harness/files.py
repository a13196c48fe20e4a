# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""A case's files: laid out in a folder, read back, made read-only; and the command prefix
under which root obeys file modes."""

import os
import pathlib

# Root ignores file modes; without these two capabilities it obeys them like any user.
WITHOUT_FILE_MODE_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]


def obeying_file_modes() -> list:
    """The words to put before a command so that a read-only file is one for it too: empty
    unless this runs as root."""
    return list(WITHOUT_FILE_MODE_OVERRIDE) if os.geteuid() == 0 else []


def lay_out(folder: pathlib.Path, files) -> None:
    """Writes `files` ({"DIR/NAME": bytes}) below `folder`."""
    for name, data in (files or {}).items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def read_folder(folder: pathlib.Path) -> dict:
    """Every regular file below `folder`, by its path relative to it ("DIR/NAME")."""
    found = {}
    for root, _dirs, names in os.walk(folder):
        for name in names:
            path = pathlib.Path(root) / name
            if path.is_file() and not path.is_symlink():
                found[path.relative_to(folder).as_posix()] = path.read_bytes()
    return found


def read_only(folder: pathlib.Path, names):
    """Makes the files `names` below `folder` readable but not writable; gives the function
    that makes them writable again (so that the folder can be removed)."""
    paths = [folder / name for name in names or {}]
    for path in paths:
        path.chmod(0o444)

    def undo():
        for path in paths:
            path.chmod(0o644)

    return undo
