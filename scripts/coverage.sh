#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Which lines and branches of the Linux program the tests run: the program and the unit tests
# built with gcov's counters, the unit tests and every Linux suite run one at a time (so that
# no counts are lost to two runs writing at once), then gcovr's tables of lines for tool/,
# services/, the shared platform code and the Linux machine (platform/linux/), and the
# summary of lines and branches over all of them. A report, not a gate: it fails only when
# a test does.
#
#   scripts/coverage.sh [BUILD_FOLDER]     # default build-coverage
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-coverage}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE= -DTIERFIX_COVERAGE=ON -DTIERFIX_DOS=OFF -DTIERFIX_WINDOWS=OFF -DTIERFIX_WEB=OFF -DTIERFIX_OTHER_ARCHES=OFF -DTIERFIX_FUZZ=OFF
# Counts of an earlier build do not match the new one; the build's own run of the unit tests
# (their listing for CTest) leaves counts of its own.
[ -d "$build" ] && find "$build" -name '*.gcda' -delete
cmake --build "$build" -j"$(nproc)"
find "$build" -name '*.gcda' -delete
status=0
"$build/tests/unit_tests" --gtest_brief=1 || status=1
ctest --test-dir "$build" --output-on-failure -E '\.' || status=1

# The counts read once; each table from them. gcc's branches to a throw and those it can
# prove are never taken are left out (the code has no exceptions but the unit tests' own).
counts="$build/coverage.json"
gcovr -r . --object-directory "$build" --filter 'tool/' --filter 'services/' --filter 'platform/' \
  --exclude 'platform/linux/coverage/' --exclude-throw-branches --exclude-unreachable-branches \
  --json "$counts" "$build"
for folder in tool/ services/ 'platform/[^/]*$' platform/linux/; do
  gcovr -r . -a "$counts" --filter "$folder" --txt
done
# The summary; the table of every file goes beside the counts. Never to /dev/null: gcovr
# replaces the file it writes, and would leave a plain file in the device's place.
gcovr -r . -a "$counts" --print-summary --txt "$build/coverage.txt"
exit $status
