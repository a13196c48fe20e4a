# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Command lines that only Windows or a double-byte DOS gives: code pages, characters outside
them, quotes in the program's name."""
