# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Runs a command with SIGTTIN and SIGTTOU at their default, as a user's interactive shell
starts its jobs (the shell of the signal tests starts them with both ignored).

    python3 with_terminal_stops.py COMMAND [ARGUMENT...]
"""

import os
import signal
import sys

for stop in (signal.SIGTTIN, signal.SIGTTOU):
    signal.signal(stop, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])
