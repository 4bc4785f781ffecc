#!/usr/bin/env bash
# The behaviour suite under wine: the stand-in host and every plug-in test,
# built for Windows with MinGW-w64 (the preset wine-suite), run against the
# real Kestrove.cdl64 of build/deliverable-windows in a wine prefix of the
# suite's own. Prints how long each step takes and the test summary; exits
# non-zero on any failure.
# Usage: scripts/wine-suite.sh [more ctest arguments, such as -R StartupTest]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
report_steps_at_exit
require_packages "${WINE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
build=build/wine-suite
export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
session_log="$PWD/$build/wine-session.log"

# One run at a time in this tree: runs share the build folder and the prefix.
exec 9>"$build/.lock"
if ! flock -n 9; then
  echo "Another run of the wine suite holds $build/.lock; waiting for it"
  flock 9
fi

# wine's own system processes start with the first program of a session and
# inherit its output. Started by a test (or by ctest listing a program's
# tests), they would hold that output open and ctest would wait for them
# until its timeout; so a persistent server and those processes come up here
# first, writing to a log.
start_session() {
  if ! "$wineserver" -p; then
    echo "A wine server of this prefix is already running; the suite uses it"
  fi
  step_cleanup+=('"$wineserver" -k 2>/dev/null')
  if [ -f "$WINEPREFIX/system.reg" ]; then
    "$wine" cmd.exe /c exit >"$session_log" 2>&1 </dev/null
  else
    echo "Creating the prefix $WINEPREFIX"
    # No prompts to install wine's .NET and HTML engines: the tests use neither.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$session_log" 2>&1 </dev/null
  fi
}

logged_step "Kestrove.cdl64 up to date and checked" build/logs/deliverable-windows.log \
  cmake --workflow --preset deliverable-windows
timed_step "configure the MinGW-w64 build (preset wine-suite)" cmake --preset wine-suite --log-level=WARNING
logged_step "build the stand-in host and the plug-in tests for Windows" build/logs/wine-suite-build.log \
  cmake --build --preset wine-suite
timed_step "start wine in $build/wine-prefix" start_session
# Under a loaded machine wine now and then fails to start a test program at
# all (it ends at once, with no output): a failed test gets one more try, and
# fails the suite when it fails again.
logged_step "behaviour suite under wine against Kestrove.cdl64" build/logs/wine-suite-tests.log \
  ctest --preset wine-suite --repeat until-pass:2 "$@"
