# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""Fuzzing harnesses (C++, built with clang++) and their seeds, made from the case table."""
