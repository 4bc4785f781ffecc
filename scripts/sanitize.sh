#!/usr/bin/env bash
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# built with clang 19 (its UBSan also catches float-to-integer overflow): the
# windows flavour's whole suite; of the macOS flavour, the programs labelled
# flavour (the presets name them), which test what the flavours build
# differently: the interface version, the registration record and every
# entry called through it. The rest is the same code in both.
# Usage: scripts/sanitize.sh [windows|macos|both]   (default both)
# Any sanitizer report fails its test and so the run: the test presets set
# halt_on_error, and the build never recovers from a UBSan finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
report_steps_at_exit
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"

case "${1:-both}" in
  windows | macos) flavours=("$1") ;;
  both) flavours=(windows macos) ;;
  *) echo "usage: $0 [windows|macos|both]" >&2; exit 2 ;;
esac

for flavour in "${flavours[@]}"; do
  timed_step "configure, sanitizers, $flavour flavour" cmake --preset "sanitize-$flavour" --log-level=WARNING
  logged_step "build, sanitizers, $flavour flavour" "build/logs/sanitize-$flavour-build.log" \
    cmake --build --preset "sanitize-$flavour"
  logged_step "tests, sanitizers, $flavour flavour" "build/logs/sanitize-$flavour-tests.log" \
    ctest --preset "sanitize-$flavour"
done
