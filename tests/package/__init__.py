# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The packages as a user meets them, the configure without optional tools, the licences, and
the shipped images (no zero fill, the 32-bit tierfix.exe loads on Windows XP)."""
