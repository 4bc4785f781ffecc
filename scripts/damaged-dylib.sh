#!/usr/bin/env bash
# Damaged copies of the built Kestrove.dylib, each loaded and used by the
# demo's script in the macOS-flavour host with the build's recorded cdhash
# asked for ('cdhash'); counts how many were refused with a message, ran,
# crashed or hung. Builds the dylib and the host first when they are not up
# to date. Not part of the test command: 20,000 copies take minutes.
# Usage: scripts/damaged-dylib.sh [--copies N] [--jobs N] [--seed N] [--timeout SECONDS]
# Exits non-zero when a copy was not refused.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" python3

logged_step "Kestrove.dylib up to date and checked" build/logs/deliverable-macos.log \
  cmake --workflow --preset deliverable-macos
[ -f build/macos/CMakeCache.txt ] ||
  timed_step "configure the macOS-flavour build" cmake --preset macos-flavour --log-level=WARNING
logged_step "the macOS-flavour build up to date" build/logs/macos-build.log \
  cmake --build --preset macos-flavour --target kestrove-host
python3 scripts/damaged-dylib.py "$@"
