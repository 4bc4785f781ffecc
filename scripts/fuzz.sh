#!/usr/bin/env bash
# Runs fuzzers of fuzz/CMakeLists.txt under ASan and UBSan, side by side, each
# for a time budget, from its seeds in fuzz/corpora/FUZZER (which stay as they
# are). A number sets the budget in seconds of the fuzzers named after it.
# Usage: scripts/fuzz.sh [--grow] SECONDS FUZZER... [SECONDS FUZZER...]...
#   tag_differential_fuzzer   the plug-in against the reference model of the tag
#   script_runner_fuzzer      scripts through the command-line program's runner
#   document_loader_fuzzer    bytes through the document loader
#   macho_loader_fuzzer       bytes through the host's Mach-O loader, from the Kestrove.dylib
#                             of build/deliverable-macos (built here when missing): mapped as
#                             they are, or signed again and checked against its recorded cdhash
# Exits non-zero on a crash, a hang (10 s for one input), a sanitizer report
# or a finding of the fuzzer's own checks; the input is left in
# build/fuzz/artifacts/ and replays with build/fuzz/fuzz/FUZZER FILE (the Mach-O
# loader fuzzer's with KESTROVE_FUZZ_DYLIB and KESTROVE_FUZZ_CDHASH set as below).
# A failure ends with what was found (the fuzzer's own "*** ..." line, for the
# differential fuzzer the first effect in which tag and model differ, or the
# sanitizer's), the input's path, the replay command and the fuzzer's files.
# --grow merges into the seeds only the inputs that reach new code; commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"

grow=0
if [ "${1:-}" = "--grow" ]; then
  grow=1
  shift
fi
usage() { echo "usage: $0 [--grow] SECONDS FUZZER... [SECONDS FUZZER...]..." >&2; exit 2; }
[[ "${1:-}" =~ ^[0-9]+$ ]] || usage
fuzzers=()
budgets=()
for word in "$@"; do
  if [[ "$word" =~ ^[0-9]+$ ]]; then
    seconds="$word"
  else
    fuzzers+=("$word")
    budgets+=("$seconds")
  fi
done
[ ${#fuzzers[@]} -gt 0 ] || usage
# A fixed seed, printed, so that a run can be repeated (FUZZ_SEED=N to try another).
seed="${FUZZ_SEED:-20261218}"
echo "seed: $seed"
logged_step "configure the fuzz build" build/logs/fuzz-configure.log cmake --preset fuzz --log-level=WARNING
logged_step "build ${fuzzers[*]}" build/logs/fuzz-build.log cmake --build --preset fuzz --target "${fuzzers[@]}"

# What the Mach-O loader fuzzer's signed-again mode compares with.
export KESTROVE_FUZZ_DYLIB="$PWD/build/deliverable-macos/Kestrove/Kestrove.dylib"
export KESTROVE_FUZZ_CDHASH="$PWD/build/deliverable-macos/Kestrove.dylib.cdhash"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build/fuzz/artifacts

# Each run grows a corpus of its own from the seeds, in build/fuzz/run-FUZZER.
seeds_of() {
  if [ "$1" = macho_loader_fuzzer ]; then echo "build/fuzz/run-$1/seeds"; else echo "fuzz/corpora/$1"; fi
}
start_run() {
  local fuzzer="$1" seconds="$2" work="build/fuzz/run-$1"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/tmp"
  if [ "$fuzzer" = macho_loader_fuzzer ]; then
    # The seeds are the dylib as built, so that they follow every change of
    # the plug-in: after a first byte that chooses the mode, mapped as it is
    # (0) and signed again (1).
    mkdir -p "$work/seeds"
    for mode in 0 1; do
      { printf "\\$mode"; cat build/deliverable-macos/Kestrove/Kestrove.dylib; } >"$work/seeds/mode-$mode"
    done
  fi
  cp "$(seeds_of "$fuzzer")"/* "$work/corpus/"
  # The fuzzers' own temporary folders go into the run's folder.
  TMPDIR="$PWD/$work/tmp" "build/fuzz/fuzz/$fuzzer" -seed="$seed" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$work/corpus" >"$work/log" 2>&1
}

if [[ " ${fuzzers[*]} " == *" macho_loader_fuzzer "* && ! -f build/deliverable-macos/Kestrove/Kestrove.dylib ]]; then
  logged_step "Kestrove.dylib, the seed" build/logs/deliverable-macos.log cmake --workflow --preset deliverable-macos
fi
pids=()
for index in "${!fuzzers[@]}"; do
  start_run "${fuzzers[$index]}" "${budgets[$index]}" &
  pids+=($!)
done
status=0
for index in "${!fuzzers[@]}"; do
  fuzzer="${fuzzers[$index]}"
  work="build/fuzz/run-$fuzzer"
  run_status=0
  wait "${pids[$index]}" || run_status=$?
  echo
  echo "== $fuzzer: a budget of ${budgets[$index]} s"
  # libFuzzer's last status line carries the coverage: cov (edges) and ft (features).
  # A run that fails on its first input has neither: the report below says why.
  grep -E 'cov: ' "$work/log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$work/log" || true
  if [ "$run_status" -ne 0 ]; then
    echo "$fuzzer: FAILED (exit $run_status); the report:" >&2
    grep -v -E '^#[0-9]+[[:space:]]' "$work/log" | tail -n 60 >&2
    # What was found, where the input is and how to run it again. The fuzzer's
    # own check prints "*** WHAT" (the differential fuzzer: the first effect in
    # which the tag and its model differ); else the sanitizer's line.
    kind="$(grep -m 1 -E '^\*\*\* ' "$work/log" ||
      grep -m 1 -o -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-z-]+|runtime error: .*' "$work/log" ||
      echo "exit $run_status without a report line")"
    artifact="$(grep -m 1 -o -E 'Test unit written to [^ ]+' "$work/log" | sed 's/^Test unit written to //' || true)"
    echo "$fuzzer: found: $kind" >&2
    if [ -n "$artifact" ]; then
      echo "$fuzzer: the input: $artifact" >&2
      echo "$fuzzer: replay: build/fuzz/fuzz/$fuzzer $artifact" >&2
    fi
    checks="fuzz/$fuzzer.cpp"
    [ "$fuzzer" = tag_differential_fuzzer ] && checks="$checks, the tag's reference model fuzz/tag_model.cpp"
    echo "$fuzzer: its checks: $checks; the whole log: $work/log" >&2
    status=$run_status
    continue
  fi
  echo "$fuzzer: clean"
  if [ "$grow" -eq 1 ]; then
    seeds="$(seeds_of "$fuzzer")"
    before=$(ls "$seeds" | wc -l)
    TMPDIR="$PWD/$work/tmp" "build/fuzz/fuzz/$fuzzer" -merge=1 "$seeds" "$work/corpus" >"$work/merge.log" 2>&1
    echo "$fuzzer: $before seeds before, $(ls "$seeds" | wc -l) after"
  fi
done
exit "$status"
