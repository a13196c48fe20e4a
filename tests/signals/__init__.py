# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Signals that end or stop the Linux program while it draws on a terminal."""
