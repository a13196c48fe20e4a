# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Windows's console beyond one screen: a buffer taller than its window (windows.py)."""
