# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The end-to-end cases: one table (cases.py) for every target, and its one runner (run.py)."""
