#!/usr/bin/env bash
# The main job: the demo scene played in the stand-in host. Extra arguments go
# to kestrove-host, e.g. --svg build/demo-timeline.svg or --json; relative
# paths are taken from the folder the command is run in. The demo runs in
# build/demo/, where the document it saves stays for a look.
set -euo pipefail
invoked_from=$PWD
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}"

logged_step "configure the native build (windows flavour)" build/logs/demo-configure.log \
  cmake --preset windows-flavour --log-level=WARNING
logged_step "build the plug-in and the stand-in host" build/logs/demo-build.log \
  cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host

args=()
for arg in "$@"; do
  case "$arg" in
    -* | /*) args+=("$arg") ;;
    *) args+=("$invoked_from/$arg") ;;
  esac
done
mkdir -p build/demo
run_demo() (
  cd build/demo
  "$repo/build/windows/hostsim/kestrove-host" "${args[@]}" "$repo/examples/demo.kscript"
)
timed_step "the demo scene in the stand-in host (examples/demo.kscript, run in build/demo/)" run_demo
