# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""What every runner shares: waiting up to the one limit (waiting), reporting each case ok or
FAIL (results), laying out and reading back files (files), the sample save (saves), the
tmux driver (tmux) and the disassembly that report addresses are checked against
(disassembly)."""
