#!/usr/bin/env bash
# The demo script through the stand-in host's command line under valgrind's
# memcheck: any memory error, or any definite or indirect leak, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}" valgrind
logged_step "configure the native build (windows flavour)" build/logs/memcheck-configure.log \
  cmake --preset windows-flavour --log-level=WARNING
logged_step "build the plug-in and the stand-in host" build/logs/memcheck-build.log \
  cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host
started=$SECONDS
valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  build/windows/hostsim/kestrove-host examples/demo.kscript >build/windows/memcheck-demo.out
echo "memcheck: examples/demo.kscript clean ($(( SECONDS - started )) s, output in build/windows/memcheck-demo.out)"
