#!/usr/bin/env bash
# The day-to-day check: builds the windows flavour and runs its native tests
# (the presets windows-flavour: configure, build, tests), printing a line as
# each stage starts, then only what failed, what fixes it and a summary.
# Everything the stages printed goes to build/logs/check.log.
# Usage: scripts/check.sh
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"

mkdir -p build/logs
log=build/logs/check.log
: >"$log"
started=$SECONDS
stage() {
  echo "check: $1 ($((SECONDS - started)) s so far)"
  shift
  "$@" >>"$log" 2>&1
}
status=0
stage "configure, windows flavour" cmake --preset windows-flavour &&
  stage "build, windows flavour (a first build takes minutes)" cmake --build --preset windows-flavour &&
  stage "native tests, windows flavour" ctest --preset windows-flavour || status=$?
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
if [ $status -ne 0 ] && [ -z "$summary" ]; then
  # No test ran: the configure or the build failed; its messages end the log.
  echo "check: the configure or the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit $status
fi
if [ $status -ne 0 ]; then
  # The failed tests again, each with its output, without ctest's own summary
  # (the line below is the one that counts).
  failures=build/logs/check-failures.log
  ctest --test-dir build/windows --rerun-failed --output-on-failure >"$failures" 2>&1
  sed -n '/^[0-9]*% tests passed/q;p' "$failures" >&2
  bash scripts/failure-fixes.sh "$failures" >&2
fi
echo "check: $summary ($((SECONDS - started)) s; the whole output in $log)"
exit $status
