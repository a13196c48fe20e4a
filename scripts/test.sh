#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Builds every program and its packages, and runs every test: the whole CTest of the build
# (docs/testing.md lists its suites), then the sanitizer build (tests/sanitize.sh). Every program is required: a missing toolchain stops the configure.
# Ends with one line that says whether every suite passed and how many tests ran.
set -euo pipefail
cd "$(dirname "$0")/.."
trap 'echo "TIERFIX tests: FAILED before the suites ran (line $LINENO: $BASH_COMMAND)"' ERR
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTIERFIX_REQUIRE_ALL_TARGETS=ON
cmake --build build -j"$(nproc)"
cmake --build build --target package
trap - ERR

logs=$(mktemp -d)
# How many tests a CTest log says ran, and how many of them failed.
count() { sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\2 \1/p' "$1" | tail -1; }

suites=() failed_suites=() total=0
run_suite() {
  local name=$1 log="$logs/$1.log" ran failed
  shift
  set +e
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  set -e
  read -r ran failed <<<"$(count "$log")"
  ran=${ran:-0} failed=${failed:-0}
  total=$((total + ran))
  suites+=("$name $ran")
  if [ "$status" -ne 0 ]; then failed_suites+=("$name ($failed of $ran failed)"); fi
}

run_suite CTest ctest --test-dir build --output-on-failure -j"$(nproc)"
if [ -x tests/sanitize.sh ]; then run_suite sanitizer tests/sanitize.sh; fi
rm -rf "$logs"

ran=$(IFS=,; echo "${suites[*]}" | sed 's/,/, /g')
if [ ${#failed_suites[@]} -eq 0 ]; then
  echo "TIERFIX tests: every suite passed, $total tests ran ($ran)"
else
  echo "TIERFIX tests: FAILED: ${failed_suites[*]}; $total tests ran ($ran)"
  exit 1
fi
