# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""tierfix.exe under wine as a target: the shared prefix and server (wine.py, also the CTest
fixture wine_start and wine_stop), the end-to-end cases (run_cases.py), and the Windows
helper programs in C++ that the runners start it with (launch.exe, hold.exe, screen.exe,
tall_console.exe, machine/process_test.cpp)."""

# What Windows gives of the case table's abilities (tests/e2e/cases.py): a command line of
# any length from which the program's name is split off, closed standard handles
# (launch.exe), names in any case and longer than 8.3, a current folder of any depth.
ABILITIES = {"long_tail", "windows_command_line", "empty_environment_value", "lower_case_files", "long_names",
             "closed_handles", "current_folder_short_form"}
