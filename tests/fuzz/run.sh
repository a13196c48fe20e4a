#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Builds the fuzz harnesses with clang++ (libFuzzer, AddressSanitizer, UBSan) into their own
# folder and runs each of them for a while on seeds from the end-to-end table.
#
#   tests/fuzz/run.sh BUILD_FOLDER [SECONDS]     # default 20 s for each harness
#
# The corpus grows in BUILD_FOLDER/corpus and is used again by the next run. A harness that
# finds an input breaking one of its properties stops, prints it and leaves it in
# BUILD_FOLDER/artifacts; the script then fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mkdir -p "${1:?build folder}" && cd "$1" && pwd)"
seconds="${2:-20}"

cmake -S "$here" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= >"$out/configure.log"
cmake --build "$out" -j"$(nproc)" >"$out/build.log" || { cat "$out/build.log"; exit 1; }
rm -rf "$out/seeds"
(cd "$here/../.." && python3 -m tests.fuzz.make_seeds "$out/seeds")
mkdir -p "$out/artifacts"

declare -A max_len=([number_fuzz]=300 [command_line_fuzz]=127 [full_path_fuzz]=200 [typed_name_fuzz]=130)
declare -A dict=([number_fuzz]=number.dict [command_line_fuzz]=number.dict [full_path_fuzz]=full_path.dict [typed_name_fuzz]=typed_name.dict)

# One harness after the other: a single busy core leaves the rest of the test run (terminal
# and DOSBox tests that wait for screens) the machine's other cores.
failed=0
for harness in "$out"/*_fuzz; do
  name="$(basename "$harness")"
  seeds="$out/seeds/${name%_fuzz}"
  corpus="$out/corpus/$name"
  mkdir -p "$corpus" "$seeds"
  options=(-max_total_time="$seconds" -max_len="${max_len[$name]:-256}" -use_value_profile=1
           -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-")
  if [ -n "${dict[$name]:-}" ] && [ -f "$here/${dict[$name]}" ]; then options+=(-dict="$here/${dict[$name]}"); fi
  if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
       "$harness" "${options[@]}" "$corpus" "$seeds" >"$out/$name.log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)"
    echo "$name: ${runs:-?} inputs in ${seconds} s, no property broken"
  else
    failed=1
    echo "$name: FAILED"
    grep -E 'property broken|ERROR|runtime error|SUMMARY|Test unit written' "$out/$name.log" || tail -40 "$out/$name.log"
  fi
done
exit "$failed"
