#!/usr/bin/env bash
# The behaviour suite under wine: the stand-in host and every plug-in test,
# built for Windows with MinGW-w64, run against the real Kestrove.cdl64 in a
# wine prefix of the suite's own. Prints how long each step takes and the
# test summary; exits non-zero on any failure.
# Usage: scripts/wine-suite.sh [more ctest arguments, such as -R StartupTest]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
require_packages wine64 g++-mingw-w64-x86-64 libz-mingw-w64-dev cmake ninja-build googletest nlohmann-json3-dev

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
build=build/wine/build
export WINEPREFIX="$PWD/build/wine/prefix"
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
session_log="$PWD/build/wine/session.log"

# One run at a time in this tree: runs share the build folder and the prefix.
exec 9>build/wine/.lock
if ! flock -n 9; then
  echo "Another run of the wine suite holds build/wine/.lock; waiting for it"
  flock 9
fi


# wine's own system processes start with the first program of a session and
# inherit its output. Started by a test, they would hold the test's output
# open and ctest would wait for them until its timeout; so a persistent
# server and those processes come up here first, writing to a log.
start_session() {
  if ! "$wineserver" -p; then
    echo "A wine server of this prefix is already running; the suite uses it"
  fi
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
  if [ -f "$WINEPREFIX/system.reg" ]; then
    "$wine" cmd.exe /c exit >"$session_log" 2>&1 </dev/null
  else
    echo "Creating the prefix $WINEPREFIX"
    # No prompts to install wine's .NET and HTML engines: the tests use neither.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$session_log" 2>&1 </dev/null
  fi
}
deliverables() {
  if ! bash scripts/deliverables.sh >build/wine/deliverables.log 2>&1; then
    cat build/wine/deliverables.log
    return 1
  fi
}
configure() {
  # A second configure would warn that the preset's toolchain file goes unused.
  cmake -S cmake/wine --preset wine-suite --no-warn-unused-cli >/dev/null
}
run_tests() {
  ctest --test-dir "$build" --output-on-failure -j 8 --timeout 120 "$@"
}

timed_step "deliverables: Kestrove.cdl64 up to date and checked" deliverables
timed_step "configure the MinGW-w64 build (cmake/wine)" configure
timed_step "build the stand-in host and the plug-in tests for Windows" cmake --build "$build"
timed_step "start wine in build/wine/prefix" start_session
timed_step "behaviour suite under wine against Kestrove.cdl64" run_tests "$@"
