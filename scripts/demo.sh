#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Builds TIERFIX and sets the level of a copy of the sample save file to 69. Installs only
# what building and running the programs needs; the tests are not built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DTIERFIX_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" >/dev/null
work=$(mktemp -d)
cp samples/ROVAKE00.GAM "$work/"
cd "$work"
"$OLDPWD/build-demo/tierfix" ROVAKE00.GAM 69
echo "(patched copy: $work/ROVAKE00.GAM)"
