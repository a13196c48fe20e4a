# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The key prompt after a run-time error, on a real terminal (linux.py) and on wine's console
(windows.py)."""
