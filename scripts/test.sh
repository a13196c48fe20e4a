#!/usr/bin/env bash
# Builds both programs and runs every test: unit tests, end-to-end cases on Linux and in
# DOSBox, terminal and fault-injection tests, a short fuzz run, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
if [ -x tests/sanitize.sh ]; then tests/sanitize.sh; fi
