#!/usr/bin/env bash
# Grows the seed corpora kept in the repository: runs each fuzzer for a time
# budget from its corpus, then merges into fuzz/corpus* only the inputs that
# reach code the corpus did not reach yet. Commit what it adds.
# Usage: scripts/grow-fuzz-corpora.sh [seconds]   (default 120 for each fuzzer; FUZZ_SEED=N)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}" clang-14 libclang-rt-14-dev

seconds="${1:-120}"
seed="${FUZZ_SEED:-1039815}"
echo "seed: $seed"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target tag_differential_fuzzer script_runner_fuzzer document_loader_fuzzer >/dev/null

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build/fuzz/artifacts
for pair in tag_differential_fuzzer:corpus script_runner_fuzzer:corpus-script \
  document_loader_fuzzer:corpus-document; do
  fuzzer="${pair%%:*}"
  corpus="fuzz/${pair##*:}"
  work="build/fuzz/grow-$fuzzer"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/tmp"
  cp "$corpus"/* "$work/corpus/"
  before=$(ls "$corpus" | wc -l)
  TMPDIR="$PWD/$work/tmp" "build/fuzz/fuzz/$fuzzer" -seed="$seed" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix=build/fuzz/artifacts/ "$work/corpus" >"$work/log" 2>&1
  TMPDIR="$PWD/$work/tmp" "build/fuzz/fuzz/$fuzzer" -merge=1 "$corpus" "$work/corpus" >"$work/merge.log" 2>&1
  echo "$fuzzer: $before inputs in $corpus before, $(ls "$corpus" | wc -l) after"
done
