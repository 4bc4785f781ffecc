#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on the first failure.
# Ends with the time of each step and an estimate for a machine of 2 cores;
# the steps are also written to build/logs/test-steps.tsv, from which
# scripts/ci-figures.sh writes the table of docs/suites.md.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=no
[ -e build/windows ] || fresh=yes
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
report_steps_at_exit
record_steps_in build/logs/test-steps.tsv "$fresh"
# Every step's packages first, so that the steps' times are their own.
timed_step "Debian packages of every step" require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" \
  "${WINE_PACKAGES[@]}" valgrind python3

timed_step "format check" bash -c 'git ls-files "*.h" "*.c" "*.cpp" | xargs clang-format --dry-run --Werror'

for flavour in windows macos; do
  timed_step "configure, $flavour flavour" cmake --preset "$flavour-flavour" --log-level=WARNING
  logged_step "build, $flavour flavour" "build/logs/$flavour-build.log" cmake --build --preset "$flavour-flavour"
  logged_step "native tests, $flavour flavour" "build/logs/$flavour-tests.log" ctest --preset "$flavour-flavour"
done

timed_step "deliverables: Kestrove.cdl64 and Kestrove.dylib, checked and packaged" bash scripts/deliverables.sh
timed_step "behaviour suite under wine against Kestrove.cdl64" bash scripts/wine-suite.sh
timed_step "behaviour suite against Kestrove.dylib, mapped by the host's own loader" bash scripts/dylib-suite.sh
timed_step "under ASan and UBSan: the windows flavour whole, the macOS flavour what differs" \
  bash scripts/sanitize.sh both
timed_step "the demo under valgrind memcheck" bash scripts/memcheck-demo.sh
timed_step "fuzzing side by side: tag vs reference model 120 s; script runner, two loaders 40 s" \
  bash scripts/fuzz.sh 120 tag_differential_fuzzer 40 script_runner_fuzzer document_loader_fuzzer macho_loader_fuzzer
timed_step "benchmark, brief" bash scripts/benchmark.sh
timed_step "mutation check: every planted fault fails the suite" bash scripts/mutation-check.sh
