#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The Linux programs and every Linux test once more, built with AddressSanitizer and UBSan
# (the programs of other processors, which run under qemu-user, stay out).
# Any sanitizer report ends the program that made it and so fails its test.
#
#   tests/sanitize.sh [BUILD_FOLDER]     # default build-sanitize
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-sanitize}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE= -DTIERFIX_SANITIZE=ON -DTIERFIX_DOS=OFF -DTIERFIX_WINDOWS=OFF -DTIERFIX_WEB=OFF -DTIERFIX_OTHER_ARCHES=OFF -DTIERFIX_FUZZ=OFF
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
