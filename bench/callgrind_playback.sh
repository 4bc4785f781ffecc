#!/usr/bin/env bash
# Instructions per evaluation of a fixed playback, counted by callgrind: the
# same figure on a busy machine as on an idle one. Counts only the playback
# itself, not loading the plug-in or building the scene.
#
#   bash bench/callgrind_playback.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/windows}
scenario="$build_dir/bench/kestrove_playback_scenario"
[ -x "$scenario" ] || { echo "no $scenario: build the target kestrove_playback_scenario first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

evaluations=2000
out_dir=$(mktemp -d)
trap 'rm -rf "$out_dir"' EXIT

# Prints the instructions per evaluation of one playback.
count() {
  local mode=$1 listed=$2
  local out="$out_dir/callgrind.$mode.$listed"
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    '--toggle-collect=kestrove_bench::PlayScenario*' "$scenario" "$mode" "$listed" "$evaluations" \
    >/dev/null 2>"$out.log" || { cat "$out.log" >&2; exit 1; }
  local total
  total=$(sed -n 's/^summary: *//p' "$out")
  echo $(( total / evaluations ))
}

echo "Instructions per evaluation, $evaluations frames of forward playback (frames 0, 2, 4, ... listed):"
printf '  %-28s %10s %10s %8s\n' "listed frames" "tag" "tracks" "ratio"
for listed in 10 1000 100000; do
  tag=$(count tag "$listed")
  tracks=$(count tracks "$listed")
  printf '  %-28s %10d %10d %8s\n' "$listed" "$tag" "$tracks" \
    "$(awk -v a="$tag" -v b="$tracks" 'BEGIN { printf "%.2f", a / b }')"
done
