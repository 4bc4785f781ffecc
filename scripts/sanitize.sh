#!/usr/bin/env bash
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/sanitize.sh [windows|macos|both]   (default both)
# Any sanitizer report fails its test and so the run: the test presets set
# halt_on_error, and the build never recovers from a UBSan finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
# clang, the version the deliverables are built with: its UBSan also catches
# float-to-integer overflow.
require_packages "${NATIVE_PACKAGES[@]}" clang-19 libclang-rt-19-dev

case "${1:-both}" in
  windows | macos) flavours=("$1") ;;
  both) flavours=(windows macos) ;;
  *) echo "usage: $0 [windows|macos|both]" >&2; exit 2 ;;
esac

for flavour in "${flavours[@]}"; do
  timed_step "configure, sanitizers, $flavour flavour" cmake --preset "sanitize-$flavour" --log-level=WARNING
  timed_step "build, sanitizers, $flavour flavour" cmake --build --preset "sanitize-$flavour"
  timed_step "tests, sanitizers, $flavour flavour" ctest --preset "sanitize-$flavour"
done
