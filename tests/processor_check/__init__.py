# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Processors older than a program needs: the start-up message and status, no hang (the ARM
program under qemu-user, linux.py; TIERFIX.COM on an 8086 and a 286, dos.py)."""
