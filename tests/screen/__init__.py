# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""What the screen shows after a run: on a terminal (linux.py, tmux), on the PC text screen
(dos.py) and on wine's console (windows.py), against the same expected screens (screens.py)."""
