#!/usr/bin/env bash
# A bounded run of the differential fuzzer: the plug-in through the stand-in
# host against the reference model of the tag, under ASan and UBSan.
# Usage: scripts/fuzz.sh [seconds]   (default 120)
# Exits non-zero on a crash, a sanitizer report or a difference; the input
# that caused it is left in build/fuzz/artifacts/ and replays with
#   build/fuzz/fuzz/tag_differential_fuzzer build/fuzz/artifacts/FILE
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}" clang-14 libclang-rt-14-dev

seconds="${1:-120}"
# A fixed seed, printed, so that a run can be repeated (FUZZ_SEED=N to try another).
seed="${FUZZ_SEED:-1039815}"
echo "seed: $seed"
started=$SECONDS
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target tag_differential_fuzzer >/dev/null
echo "build: $(( SECONDS - started )) s"

# The run grows a corpus of its own from the seeds; the seeds in the tree stay as they are.
work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/corpus" build/fuzz/artifacts
cp fuzz/corpus/* "$work/corpus/"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
started=$SECONDS
status=0
build/fuzz/fuzz/tag_differential_fuzzer -seed="$seed" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ "$work/corpus" >"$work/log" 2>&1 || status=$?
echo "fuzz: $(( SECONDS - started )) s"

# libFuzzer's last status line carries the coverage: cov (edges) and ft (features).
grep -E 'cov: ' "$work/log" | tail -n 1
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$work/log"
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED (exit $status); the report:" >&2
  grep -v -E '^#[0-9]+[[:space:]]' "$work/log" | tail -n 60 >&2
  exit "$status"
fi
echo "fuzz: clean"
