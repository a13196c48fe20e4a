# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""The DOS critical-error handler, called in real mode as DOS calls it."""
