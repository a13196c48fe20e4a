# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Standard output to a file and a pipe: whole lines a write, in order against the save's
changes (the Linux program, read from its system calls)."""
