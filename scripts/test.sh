#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"

step() { echo; echo "== $1"; }
timed() {
  local started=$SECONDS
  "$@"
  echo "-- $(( SECONDS - started )) s"
}

step "format check"
timed bash -c 'git ls-files "*.h" "*.cpp" | xargs clang-format --dry-run --Werror'

for flavour in windows macos; do
  step "native build and tests, $flavour flavour"
  timed cmake --preset "$flavour-flavour" >/dev/null
  timed cmake --build --preset "$flavour-flavour"
  timed ctest --preset "$flavour-flavour"
done

step "deliverables: Kestrove.cdl64 and Kestrove.dylib, checked and packaged"
timed bash scripts/deliverables.sh

step "behaviour suite under wine against Kestrove.cdl64"
timed bash scripts/wine-suite.sh

step "native suite under AddressSanitizer and UndefinedBehaviorSanitizer, both flavours"
timed bash scripts/sanitize.sh both

step "the demo under valgrind memcheck"
timed bash scripts/memcheck-demo.sh

step "differential fuzzing of the tag against its reference model, bounded"
timed bash scripts/fuzz.sh 120

step "benchmark, brief"
timed bash scripts/benchmark.sh
