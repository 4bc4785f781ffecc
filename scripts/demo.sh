#!/usr/bin/env bash
# The main job: the demo scene played in the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"
cmake --preset windows-flavour >/dev/null
cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host >/dev/null
exec build/windows/hostsim/kestrove-host "$@" examples/demo.kscript
