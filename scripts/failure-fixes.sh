#!/usr/bin/env bash
# Reads the output of ctest --output-on-failure (FILE) and says how each failed
# test is fixed: by scripts/update-expected.sh (its failure names that script:
# the expected output of the examples and the demo's picture), or by hand at
# the FILE:LINE of each other failed assertion. A failed test without such a
# line (a crash, a timeout) is named as it is.
# Usage: scripts/failure-fixes.sh CTEST-OUTPUT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CTEST-OUTPUT" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)/"
awk -v root="$root" '
  function close_block() {
    if (place == "") return
    if (names_script) update[test] = 1
    else if (!(place in seen)) { seen[place] = 1; by_hand = by_hand " " place }
    place = ""
  }
  function close_test() {
    close_block()
    if (test != "" && failed[test] && !located[test]) unlocated = unlocated " " test
    test = ""
  }
  / Test +#[0-9]+: / {
    close_test()
    test = $0
    sub(/^.* Test +#[0-9]+: /, "", test)
    sub(/ \.+.*$/, "", test)
    sub(/ +#.*$/, "", test)
    failed[test] = ($0 ~ /\*\*\*|Failed|Exception|Timeout/)
    if (failed[test]) order[++count] = test
    next
  }
  test != "" && /^[^ ]+:[0-9]+: Failure$/ {
    close_block()
    place = $0
    sub(/: Failure$/, "", place)
    if (index(place, root) == 1) place = substr(place, length(root) + 1)
    names_script = 0
    located[test] = 1
    next
  }
  /^\[  FAILED  \]/ { close_block(); next }
  place != "" && /scripts\/update-expected\.sh/ { names_script = 1 }
  END {
    close_test()
    fixed = ""
    for (i = 1; i <= count; i++) if (order[i] in update) fixed = fixed (fixed == "" ? "" : ", ") order[i]
    if (fixed != "") print "fixed by scripts/update-expected.sh: " fixed
    if (by_hand != "") print "to edit by hand:" by_hand
    if (unlocated != "") print "failed without an assertion line (crash or timeout, see its output):" unlocated
  }
' "$1"
