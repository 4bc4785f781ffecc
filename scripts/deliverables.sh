#!/usr/bin/env bash
# Cross-builds Kestrove.cdl64 and Kestrove.dylib, checks both binaries and
# packs Kestrove.zip, all into build/deliverables. Exits non-zero on the
# first failure; prints how long each step takes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
require_packages clang-19 lld-19 llvm-19 zip cmake ninja-build

cross_build() {
  # A second configure would warn that the preset's toolchain file goes unused.
  cmake -S cmake/cross --preset "cross-$1" --no-warn-unused-cli >/dev/null
  cmake --build "build/cross-$1"
}

timed_step "cross-build Kestrove.cdl64 (Windows x64)" cross_build windows
timed_step "cross-build Kestrove.dylib (macOS x86-64)" cross_build macos
timed_step "check the deliverables" bash scripts/check-deliverables.sh
timed_step "package Kestrove.zip" bash scripts/package.sh
