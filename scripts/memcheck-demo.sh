#!/usr/bin/env bash
# The demo script through the stand-in host's command line under valgrind's
# memcheck: any memory error, or any definite or indirect leak, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}" valgrind
cmake --preset windows-flavour >/dev/null
cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host >/dev/null
started=$SECONDS
valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  build/windows/hostsim/kestrove-host examples/demo.kscript >build/windows/memcheck-demo.out
echo "memcheck: examples/demo.kscript clean ($(( SECONDS - started )) s, output in build/windows/memcheck-demo.out)"
