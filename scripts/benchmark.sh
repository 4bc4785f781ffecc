#!/usr/bin/env bash
# Builds the benchmark (windows flavour), runs it briefly and prints its
# figures and the goal ratios; then the instruction counts of a fixed
# playback when valgrind is there. Figures only: it fails on a build or run
# error, never on a missed goal.
#
#   bash scripts/benchmark.sh [MIN_TIME_SECONDS]   (default 0.05: under a minute on 2 cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"

min_time=${1:-0.05}
cmake --preset windows-flavour >/dev/null
cmake --build --preset windows-flavour --target kestrove_benchmark kestrove_playback_scenario

echo "== benchmark (min time ${min_time} s per figure, $(nproc) cores)"
build/windows/bench/kestrove_benchmark --benchmark_min_time="$min_time"

if command -v valgrind >/dev/null; then
  echo
  echo "== instruction counts (callgrind)"
  bash bench/callgrind_playback.sh build/windows
fi
