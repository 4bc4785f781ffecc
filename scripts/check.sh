#!/usr/bin/env bash
# The day-to-day check: builds the windows flavour and runs its native tests
# (the workflow preset windows-flavour), printing only what failed and a
# summary. Everything the workflow printed goes to build/logs/check.log.
# Usage: scripts/check.sh
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"

mkdir -p build/logs
log=build/logs/check.log
started=$SECONDS
cmake --workflow --preset windows-flavour >"$log" 2>&1
status=$?
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
if [ $status -ne 0 ] && [ -z "$summary" ]; then
  # No test ran: the configure or the build failed; its messages end the log.
  echo "check: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit $status
fi
if [ $status -ne 0 ]; then
  # The failed tests again, each with its output, and nothing else.
  ctest --test-dir build/windows --rerun-failed --output-on-failure >&2
fi
echo "check: $summary ($((SECONDS - started)) s; the whole output in $log)"
exit $status
