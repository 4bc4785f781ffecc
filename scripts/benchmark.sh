#!/usr/bin/env bash
# Builds the benchmarks (windows flavour), runs them briefly and prints their
# figures and goals: playback and the tag's buttons with the goal ratios,
# then opens of the files that ask the most of the loader. Every run is
# repeated, the repetitions of all runs interleaved at random, and each ratio
# the median (and spread) of the pairs of repetitions. Then the instruction counts of fixed runs when
# valgrind is there. Figures only: it fails on a build or run error, never on
# a missed goal. Its output is kept in build/logs/benchmark.txt, from which
# scripts/performance-figures.sh writes the tables of docs/performance.md.
#
#   bash scripts/benchmark.sh [MIN_TIME_SECONDS] [REPETITIONS]   (defaults 0.02 and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}"

mkdir -p build/logs
exec > >(tee build/logs/benchmark.txt)

min_time=${1:-0.02}
repetitions=${2:-5}
logged_step "configure the native build (windows flavour)" build/logs/benchmark-configure.log \
  cmake --preset windows-flavour --log-level=WARNING
logged_step "build the benchmark" build/logs/benchmark-build.log \
  cmake --build --preset windows-flavour --target kestrove_benchmark kestrove_open_benchmark \
  kestrove_playback_scenario kestrove_floor_plugin

echo "== benchmark (min time ${min_time} s per figure, $repetitions repetitions interleaved, $(nproc) cores)"
build/windows/bench/kestrove_benchmark --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true

echo
echo "== opens of files that ask the most of the loader (min time ${min_time} s, $repetitions repetitions)"
build/windows/bench/kestrove_open_benchmark --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true

if command -v valgrind >/dev/null; then
  echo
  echo "== instruction counts (callgrind)"
  bash bench/callgrind_playback.sh build/windows
fi
