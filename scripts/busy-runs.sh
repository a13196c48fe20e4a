#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
#
# Runs a chosen set of CTest suites several times in a row while every core is kept busy, to
# see before a stop that no test depends on the machine's speed.
#
#   scripts/busy-runs.sh [-n RUNS] [-j JOBS] [-t SECONDS] [-b BUILD] [-l LOOPS] -- CTEST-ARGUMENTS...
#
#   -n RUNS      how many runs in a row (10)
#   -j JOBS      ctest's -j (6)
#   -t SECONDS   the whole thing's limit: busy loops and runs end by then (7200)
#   -b BUILD     the build folder (build)
#   -l LOOPS     how many busy loops (one per core: nproc)
#   CTEST-ARGUMENTS choose the suites, e.g. -R 'screen_|key_prompt_' or -L windows
#
# Each run's log is kept in a folder named at the end; the last line says how many runs
# passed, and the tests that failed in each run that did not. Ends with 0 when every run
# passed. The busy loops are ended when the script ends (and each by itself at the limit).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10 jobs=6 limit=7200 build=build loops=$(nproc)
while getopts "n:j:t:b:l:" option; do
  case $option in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    t) limit=$OPTARG ;;
    b) build=$OPTARG ;;
    l) loops=$OPTARG ;;
    *) sed -n '8,16p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "$#" -eq 0 ]; then
  echo "busy-runs.sh: choose the suites with ctest's arguments after --, e.g. -- -L windows" >&2
  exit 2
fi

logs=$(mktemp -d /tmp/tierfix-busy-runs-XXXXXX)
busy=() running=""
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
# Also on an interrupt: the run under way ends (timeout passes the signal on to ctest).
stop_all() {
  if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; wait "$running" 2>/dev/null || true; fi
  stop_busy
}
trap stop_all EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$loops"); do
  timeout "$limit" sh -c 'while :; do :; done' &
  busy+=("$!")
done
echo "busy-runs: $loops busy loops, $runs runs of ctest $*; logs in $logs"

end=$((SECONDS + limit))
passed=0 failures=()
for run in $(seq "$runs"); do
  left=$((end - SECONDS))
  if [ "$left" -le 0 ]; then
    failures+=("run $run: not started, the limit of $limit s had passed")
    break
  fi
  log="$logs/run-$run.log"
  started=$SECONDS
  set +e
  # In the background, so that an interrupt is handled at once rather than after the run.
  timeout --kill-after=30 "$left" ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" >"$log" 2>&1 &
  running=$!
  wait "$running"
  status=$?
  running=""
  set -e
  summary=$(grep -E "tests passed, [0-9]+ tests? failed" "$log" | tail -1)
  echo "run $run: status $status, $((SECONDS - started)) s: ${summary:-no summary}"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$log" | tr '\n' ' ')
    failures+=("run $run: ${failed:-status $status, see $log}")
  fi
done
stop_busy

echo "busy-runs: $passed of $runs runs passed (logs in $logs)"
for failure in "${failures[@]}"; do echo "  $failure"; done
[ "$passed" -eq "$runs" ]
