#!/usr/bin/env bash
# Rewrites every examples/NAME.expected and docs/demo-timeline.svg from the
# current build, the way tests/cli_examples_test.cpp and
# tests/cli_timeline_test.cpp make what they compare them with:
# the stand-in host run in an empty folder of its own, the example's path as
# its argument, nothing on standard input; and the counts that
# scripts/doc-facts.sh takes from the source. Then shows what changed. Run it
# after an intended change of the output; review the diff and commit it with
# the change.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/require-packages.sh
source scripts/timed-step.sh
source scripts/parallel-jobs.sh
require_packages "${NATIVE_PACKAGES[@]}"

logged_step "configure the native build (windows flavour)" build/logs/update-expected-configure.log \
  cmake --preset windows-flavour --log-level=WARNING
logged_step "build the plug-in and the stand-in host" build/logs/update-expected-build.log \
  cmake --build --preset windows-flavour --target kestrove_plugin kestrove-host

host="$repo/build/windows/hostsim/kestrove-host"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the host in a fresh empty folder (what a script saves lands there);
# standard output goes to $1, the remaining arguments to the host. A run the
# tests would fail (a non-zero status or anything on standard error) is
# reported and counted.
failed=0
run_in_fresh_folder() {
  local output="$1" status=0
  shift
  rm -rf "$scratch/run" && mkdir "$scratch/run"
  (cd "$scratch/run" && "$host" "$@" </dev/null >"$output" 2>"$scratch/err") || status=$?
  if [ "$status" -ne 0 ] || [ -s "$scratch/err" ]; then
    echo "!! kestrove-host $* ended with status $status; its standard error:" >&2
    cat "$scratch/err" >&2
    failed=$((failed + 1))
  fi
}

echo
echo "== rewrite the examples' expected output"
for expected in examples/*.expected; do
  name=$(basename "$expected" .expected)
  run_in_fresh_folder "$repo/$expected" "$repo/examples/$name.kscript"
  echo "   $expected"
done

echo
echo "== rewrite the demo's picture"
run_in_fresh_folder "$scratch/demo.out" --svg "$scratch/demo-timeline.svg" "$repo/examples/demo.kscript"
cp "$scratch/demo-timeline.svg" docs/demo-timeline.svg
echo "   docs/demo-timeline.svg"
if ! cmp -s "$scratch/demo.out" examples/demo.expected; then
  echo "!! the demo's text output with --svg differs from examples/demo.expected" >&2
  failed=$((failed + 1))
fi

echo
echo "== rewrite the counts the texts take from the source"
bash scripts/doc-facts.sh || failed=$((failed + 1))

echo
echo "== what changed (review it, then commit it with the change that made it)"
git --no-pager diff --stat -- examples docs/demo-timeline.svg docs/reliability.md
git --no-pager diff -- examples docs/demo-timeline.svg docs/reliability.md

if [ "$failed" -ne 0 ]; then
  echo "!! $failed run(s) failed as the tests would; see above" >&2
  exit 1
fi
