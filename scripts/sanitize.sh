#!/usr/bin/env bash
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/sanitize.sh [windows|macos|both]   (default both)
# Any sanitizer report fails its test and so the run: the test presets set
# halt_on_error, and the build never recovers from a UBSan finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}"

case "${1:-both}" in
  windows | macos) flavours=("$1") ;;
  both) flavours=(windows macos) ;;
  *) echo "usage: $0 [windows|macos|both]" >&2; exit 2 ;;
esac

timed() {
  local started=$SECONDS
  "$@"
  echo "-- $(( SECONDS - started )) s"
}

for flavour in "${flavours[@]}"; do
  echo "== sanitizers, $flavour flavour"
  timed cmake --preset "sanitize-$flavour" >/dev/null
  timed cmake --build --preset "sanitize-$flavour"
  timed ctest --preset "sanitize-$flavour"
done
