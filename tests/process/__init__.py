# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The Windows machine's traps and conversions on a real process under wine."""
