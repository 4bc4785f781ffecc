#!/usr/bin/env bash
# Cross-builds Kestrove.cdl64 and Kestrove.dylib, runs their structure checks
# and makes the package build/package/Kestrove-VERSION.zip, checking that it
# repeats byte for byte: the workflow presets deliverable-windows,
# deliverable-macos and package (a workflow has one configure preset, so
# three). Exits non-zero on the first failure; prints the time of each step.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
report_steps_at_exit
require_packages cmake ninja-build "${CLANG_PACKAGES[@]}"

logged_step "Kestrove.cdl64: cross-build and structure checks" build/logs/deliverable-windows.log \
  cmake --workflow --preset deliverable-windows
logged_step "Kestrove.dylib: cross-build and structure checks" build/logs/deliverable-macos.log \
  cmake --workflow --preset deliverable-macos
logged_step "the package: install rules, CPack, byte-for-byte check" build/logs/package.log \
  cmake --workflow --preset package
ls build/package/Kestrove-*.zip
