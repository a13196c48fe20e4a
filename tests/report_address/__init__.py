# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The run-time error report's address names the tool's own call of the failing service: on
the Linux program and TIERFIX.COM (linux.py, dos.py), tierfix.exe (windows.py) and the page
(page.py), for the calls of calls.py."""
