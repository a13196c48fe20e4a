# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""TIERFIX.COM on a DOS as a target: the DOSes it runs on (engines.py: DOSBox, DOSBox-X,
FreeDOS under qemu), the end-to-end cases run in them (run_cases.py), and the DOS helper
programs in C++ that the runners start beside it (LAUNCH, SHOWTAIL, FAULT21, SQUEEZE,
SCREEN, TYPEKEYS, CRITERR)."""

# What DOS gives of the case table's abilities (tests/e2e/cases.py): any tail byte for byte
# (LAUNCH.COM), other DOS versions, smaller memory blocks (SQUEEZE.COM), failing DOS calls
# (FAULT21.COM), and long names cut to 8.3.
ABILITIES = {"tail_as_given", "zero_byte_in_tail", "names_cut_to_8_3", "dos_versions", "memory_blocks",
             "int21_faults"}
