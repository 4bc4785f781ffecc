#!/usr/bin/env bash
# Bounded runs of the two tool fuzzers under ASan and UBSan: scripts through
# the command-line program's runner, and bytes through the document loader.
# Usage: scripts/fuzz-tools.sh [seconds]   (default 60, for each fuzzer)
# Exits non-zero on a crash, a hang (10 s for one input), a sanitizer report
# or a finding of the loader's checks; the input is left in
# build/fuzz/artifacts/ and replays with build/fuzz/fuzz/FUZZER FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}" clang-14 libclang-rt-14-dev

seconds="${1:-60}"
# A fixed seed, printed, so that a run can be repeated (FUZZ_SEED=N to try another).
seed="${FUZZ_SEED:-1039815}"
echo "seed: $seed"
started=$SECONDS
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target script_runner_fuzzer document_loader_fuzzer >/dev/null
echo "build: $(( SECONDS - started )) s"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build/fuzz/artifacts
status=0
for pair in script_runner_fuzzer:corpus-script document_loader_fuzzer:corpus-document; do
  fuzzer="${pair%%:*}"
  seeds="fuzz/${pair##*:}"
  # Each run grows a corpus of its own from the seeds; the seeds in the tree stay as they are.
  work="build/fuzz/run-$fuzzer"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/tmp"
  cp "$seeds"/* "$work/corpus/"
  started=$SECONDS
  run_status=0
  # The fuzzers' own temporary folders go into the run's folder.
  TMPDIR="$PWD/$work/tmp" "build/fuzz/fuzz/$fuzzer" -seed="$seed" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$work/corpus" >"$work/log" 2>&1 ||
    run_status=$?
  echo
  echo "== $fuzzer: $(( SECONDS - started )) s"
  grep -E 'cov: ' "$work/log" | tail -n 1
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$work/log"
  if [ "$run_status" -ne 0 ]; then
    echo "$fuzzer: FAILED (exit $run_status); the report:" >&2
    grep -v -E '^#[0-9]+[[:space:]]' "$work/log" | tail -n 60 >&2
    status=$run_status
  else
    echo "$fuzzer: clean"
  fi
done
exit "$status"
