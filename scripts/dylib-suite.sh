#!/usr/bin/env bash
# The behaviour suite against the real Kestrove.dylib: the stand-in host and
# every plug-in test, built for this machine in the macOS flavour (the preset
# dylib-suite), with the dylib of build/deliverable-macos mapped by the host's
# own Mach-O loader. Prints how long each step takes and the test summary;
# exits non-zero on any failure.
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
timed_step "configure the macOS-flavour build (preset dylib-suite)" cmake --preset dylib-suite --log-level=WARNING
logged_step "build the stand-in host and the plug-in tests" build/logs/dylib-suite-build.log \
  cmake --build --preset dylib-suite
logged_step "behaviour suite against Kestrove.dylib" build/logs/dylib-suite-tests.log \
  ctest --preset dylib-suite "$@"
