#!/usr/bin/env bash
# Instructions per step of fixed runs, counted by callgrind: the same figure
# on a busy machine as on an idle one. Each run counts only the measured
# steps (bench/playback_scenario.cpp), never loading the plug-in or building
# the scene, with the host's effect log reserved beforehand.
#
#   bash bench/callgrind_playback.sh [BUILD_DIR]   (default build/windows)
#
# Prints the playback table (tag, baked tracks, floor), what one evaluation
# pays at each host call, the cost per listed and per opposite object, the
# scene of 5,000 pieces appearing one by one, the panel and bake growth, and
# the goals: figures only, it never fails on a missed goal.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/windows}
scenario="$build_dir/bench/kestrove_playback_scenario"
[ -x "$scenario" ] || { echo "no $scenario: build the target kestrove_playback_scenario first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

steps=20000     # evaluations per playback run (with objects: as many object steps in all)
builds=2        # panel builds or bakes per run
out_dir=$(mktemp -d)
trap 'rm -rf "$out_dir"' EXIT

# One run per line: WHAT LISTED OBJECTS ORDER STEPS.
runs="$out_dir/runs"
# Baked tracks stop at 100,000 listed frames: baking a million under
# callgrind alone took a minute of the test command. The tag alone goes on
# to a million for the growth goal.
for listed in 10 1000 100000; do
  for order in forward random; do
    for what in tag tracks floor; do echo "$what $listed 0 $order $steps"; done
  done
done >"$runs"
for order in forward random; do echo "tag 1000000 0 $order $steps"; done >>"$runs"
# The same number of object writes, 50,000, for every length of list: 5
# evaluations of 10,000 objects.
object_steps() { echo $(( 50000 / $1 )); }
for objects in 10 1000 10000; do
  for what in tag delayed opposite floor; do echo "$what 10 $objects forward $(object_steps "$objects")"; done
done >>"$runs"
for listed in 10000 100000; do
  for what in panel bake; do echo "$what $listed 0 forward $builds"; done
done >>"$runs"
# 5,000 pieces appearing one by one (Delay per object 1): played, then baked once.
pieces=5000
{ echo "delayed 10 $pieces forward $(object_steps $pieces)"; echo "bake 10 $pieces forward 1"; } >>"$runs"

count_one() {
  local name="${*// /_}"
  valgrind --tool=callgrind --callgrind-out-file="$out_dir/$name.out" --collect-atstart=no \
    '--toggle-collect=kestrove_bench::Measured*' "$scenario" "$@" >/dev/null 2>"$out_dir/$name.log" ||
    { cat "$out_dir/$name.log" >&2; return 1; }
  echo "$* $(( $(sed -n 's/^summary: *//p' "$out_dir/$name.out") / ${!#} ))" >"$out_dir/$name.count"
}
export -f count_one
export scenario out_dir
xargs -P "$(nproc)" -L 1 bash -c 'count_one "$@"' _ <"$runs"

# The count per step of one run.
per() { cat "$out_dir/${*// /_}.count" | awk '{ print $6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Instructions per evaluation, $steps evaluations spread over the whole playback (frames 0, 2, 4, ... listed):"
printf '  %-10s %-8s %10s %10s %10s %12s %12s\n' listed order tag tracks floor tag/tracks tag/floor
for listed in 10 1000 100000; do
  for order in forward random; do
    tag=$(per tag $listed 0 $order $steps)
    tracks=$(per tracks $listed 0 $order $steps)
    floor=$(per floor $listed 0 $order $steps)
    printf '  %-10s %-8s %10d %10d %10d %12s %12s\n' "$listed" "$order" "$tag" "$tracks" "$floor" \
      "$(ratio "$tag" "$tracks")" "$(ratio "$tag" "$floor")"
  done
done

echo
echo "What one evaluation pays at each host call ($steps evaluations, 1,000 listed frames, forward, no objects listed):"
python3 bench/host_calls.py "$steps" tag "$out_dir/tag 1000 0 forward $steps.out" floor "$out_dir/floor 1000 0 forward $steps.out"

echo
echo "Instructions per object and evaluation (10 listed frames, forward, 50,000 object writes in all, after an uncounted first evaluation; floor: 2 reads and 2 writes per object):"
printf '  %-10s %10s %10s %10s %10s %14s %14s %14s\n' objects "delay 0" "delay 1" opposite floor \
  "delay 0/floor" "delay 1/floor" "opposite/floor"
tag0=$(per tag 10 0 forward $steps)
floor0=$(per floor 10 0 forward $steps)
# The cost per object of WHAT with OBJECTS objects, over the same run without any.
per_object() {
  local base=$tag0
  [ "$1" = floor ] && base=$floor0
  echo $(( ($(per "$1" 10 "$2" forward "$(object_steps "$2")") - base) / $2 ))
}
for objects in 10 1000 10000; do
  floor=$(per_object floor "$objects")
  row=()
  for what in tag delayed opposite; do row+=("$(per_object "$what" "$objects")"); done
  printf '  %-10s %10d %10d %10d %10d %14s %14s %14s\n' "$objects" "${row[@]}" "$floor" \
    "$(ratio "${row[0]}" "$floor")" "$(ratio "${row[1]}" "$floor")" "$(ratio "${row[2]}" "$floor")"
done

echo
echo "A scene of $pieces pieces appearing one by one (Delay per object 1, 10 listed frames):"
printf '  %-44s %14d\n' "instructions per evaluation" "$(per delayed 10 $pieces forward "$(object_steps $pieces)")"
printf '  %-44s %14d\n' "instructions per bake (every piece too)" "$(per bake 10 $pieces forward 1)"

echo
echo "Instructions per panel build and per bake:"
printf '  %-10s %14s %14s\n' listed panel bake
for listed in 10000 100000; do
  printf '  %-10s %14d %14d\n' "$listed" "$(per panel $listed 0 forward $builds)" "$(per bake $listed 0 forward $builds)"
done

kind() { case "$1" in tag) echo "listed (delay 0)" ;; delayed) echo "listed (delay 1)" ;; *) echo opposite ;; esac; }
goal() { awk -v v="$2" -v limit="$3" -v what="$1" 'BEGIN { printf "  %-58s %6.2f  (goal <= %s: %s)\n", what, v, limit, v <= limit ? "met" : "missed" }'; }
echo
echo "Goals:"
goal "tag / baked tracks, 1,000 listed, forward" "$(ratio "$(per tag 1000 0 forward $steps)" "$(per tracks 1000 0 forward $steps)")" 1.15
goal "tag / baked tracks, 1,000 listed, random" "$(ratio "$(per tag 1000 0 random $steps)" "$(per tracks 1000 0 random $steps)")" 1.15
goal "tag / baked tracks, 100,000 listed, forward" "$(ratio "$(per tag 100000 0 forward $steps)" "$(per tracks 100000 0 forward $steps)")" 1.0
goal "tag / baked tracks, 100,000 listed, random" "$(ratio "$(per tag 100000 0 random $steps)" "$(per tracks 100000 0 random $steps)")" 1.0
goal "tag / floor, no objects listed, 1,000 listed, forward" "$(ratio "$(per tag 1000 0 forward $steps)" "$(per floor 1000 0 forward $steps)")" 1.2
for objects in 10 1000 10000; do
  floor=$(per_object floor "$objects")
  for what in tag delayed opposite; do
    goal "one $(kind "$what") object / the floor's, $objects objects" "$(ratio "$(per_object "$what" "$objects")" "$floor")" 1.2
  done
done
for what in tag delayed opposite; do
  goal "one $(kind "$what") object at 10,000 objects / at 10" \
    "$(ratio "$(per_object "$what" 10000)" "$(per_object "$what" 10)")" 1.2
done
goal "evaluation at 1,000,000 listed / at 10, forward" "$(ratio "$(per tag 1000000 0 forward $steps)" "$(per tag 10 0 forward $steps)")" 1.1
goal "evaluation at 1,000,000 listed / at 10, random" "$(ratio "$(per tag 1000000 0 random $steps)" "$(per tag 10 0 random $steps)")" 1.1
goal "panel build at 100,000 / 10x at 10,000" "$(ratio "$(per panel 100000 0 forward $builds)" "$(( 10 * $(per panel 10000 0 forward $builds) ))")" 2.0
goal "bake at 100,000 / 10x at 10,000" "$(ratio "$(per bake 100000 0 forward $builds)" "$(( 10 * $(per bake 10000 0 forward $builds) ))")" 2.0
