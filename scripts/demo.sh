#!/usr/bin/env bash
# Builds TIERFIX and sets the level of a copy of the sample save file to 69.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
work=$(mktemp -d)
cp samples/ROVAKE00.GAM "$work/"
cd "$work"
"$OLDPWD/build/tierfix" ROVAKE00.GAM 69
echo "(patched copy: $work/ROVAKE00.GAM)"
