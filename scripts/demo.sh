#!/usr/bin/env bash
# The main job: the demo scene played in the stand-in host. Extra arguments go
# to kestrove-host, e.g. --svg timeline.svg or --json.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"
cmake --preset windows-flavour >/dev/null
cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host >/dev/null
# The demo saves its scene to a file: keep that out of the source tree.
repo=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
args=()
for arg in "$@"; do
  case "$arg" in
    -*|/*) args+=("$arg") ;;
    *) args+=("$repo/$arg") ;;
  esac
done
cd "$scratch"
"$repo/build/windows/hostsim/kestrove-host" "${args[@]}" "$repo/examples/demo.kscript"
