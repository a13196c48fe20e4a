# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
"""tierfix.html as a target: the page in a browser engine (browser.js, engines/), driven for
the runners in Python by run_cases.js through page_runner.py; the end-to-end cases in it
(run_cases.py)."""

# What the page gives of the case table's abilities (tests/e2e/cases.py): any tail byte for
# byte and of any length, a drive whose names keep their case and length, and whose root is
# the working folder.
ABILITIES = {"tail_as_given", "zero_byte_in_tail", "long_tail", "no_folder_before_the_path",
             "empty_environment_value", "lower_case_files", "long_names"}
