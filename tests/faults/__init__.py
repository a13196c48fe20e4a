# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Failing system calls and devices in real runs: the Linux program (linux.py) and tierfix.exe
under wine (windows.py), from one table of faults."""
