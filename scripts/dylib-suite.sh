#!/usr/bin/env bash
# The behaviour suite against the real Kestrove.dylib: the macOS-flavour
# build's plug-in tests and the Mach-O loader's tests (preset macos-flavour,
# build/macos), run with KESTROVE_TEST_PLUGIN naming the dylib of
# build/deliverable-macos, which the host maps with its own loader. Builds
# what is not up to date first (nothing, after the test command's earlier
# steps). Prints how long each step takes and the test summary; exits non-zero
# on any failure.
# Usage: scripts/dylib-suite.sh [more ctest arguments, such as -R StartupTest]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
report_steps_at_exit
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"

logged_step "Kestrove.dylib up to date and checked" build/logs/deliverable-macos.log \
  cmake --workflow --preset deliverable-macos
[ -f build/macos/CMakeCache.txt ] ||
  timed_step "configure the macOS-flavour build" cmake --preset macos-flavour --log-level=WARNING
logged_step "the macOS-flavour build up to date" build/logs/macos-build.log cmake --build --preset macos-flavour
logged_step "behaviour suite against Kestrove.dylib" build/logs/dylib-suite-tests.log \
  ctest --preset dylib-suite "$@"
