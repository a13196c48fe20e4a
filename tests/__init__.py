# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The tests of TIERFIX, one Python package run from the repository's root:

    python3 -m tests.<behaviour>.<runner> ARGUMENTS...

harness/ holds what every runner shares, targets/ one adapter for each program the tests
run (linux, dos, windows, page), and each other folder the tests of one behaviour."""
