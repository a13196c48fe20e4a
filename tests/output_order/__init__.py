# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Standard output to a file and a pipe: one write between two operations on the save, in
order against its changes (the Linux program, read from its system calls)."""
