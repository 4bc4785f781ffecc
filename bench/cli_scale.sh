#!/usr/bin/env bash
# The stand-in host at the scale of a fractured model: the seconds a script
# takes to create 20,000 objects and list them in one tag, and the peak memory
# of two plays of a million frames with 100 and with 1,000 listed objects,
# and of a render of a million frames with the first of those counts (Delay
# 1, text output to /dev/null). Figures only; nothing here fails on a
# figure. The 1,000-object plays take minutes.
#
#   bash bench/cli_scale.sh [BUILD_DIR] [OBJECTS_PLAYED...]   (default build/windows, 100 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/windows}
shift || true
played=("$@")
[ ${#played[@]} -gt 0 ] || played=(100 1000)
host="$PWD/$build_dir/hostsim/kestrove-host"
[ -x "$host" ] || { echo "no $host: build the target kestrove-host first" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# A scene of count pieces listed in a tag on Cube, one line per object and
# per listing, then the lines given.
scene() {
  local count=$1
  shift
  echo launch
  echo "document Scene"
  echo "rate 25"
  echo "object Cube"
  for ((piece = 0; piece < count; ++piece)); do echo "object Piece$piece"; done
  echo "tag pieces Cube"
  for ((piece = 0; piece < count; ++piece)); do echo "include-add pieces Piece$piece"; done
  echo "set pieces KESTROVE_DELAY 1"
  echo "set pieces KESTROVE_FRAME 10"
  echo "press pieces KESTROVE_ADD_FRAME"
  printf '%s\n' "$@"
}

# Seconds and peak resident kilobytes of the host running script $1.
measure() {
  (cd "$folder" && /usr/bin/time -f "%e s, peak %M KB" "$host" "$1" >/dev/null 2>"$folder/time") ||
    { cat "$folder/time" >&2; exit 1; }
  tail -n 1 "$folder/time"
}

scene 0 >"$folder/empty.kscript"
scene 20000 >"$folder/setup.kscript"
grep -v '^include-add' "$folder/setup.kscript" >"$folder/created.kscript"
echo "== CLI setup"
echo "launch and shutdown alone:                 $(measure "$folder/empty.kscript")"
echo "20,000 objects created:                    $(measure "$folder/created.kscript")"
echo "20,000 objects created and listed:         $(measure "$folder/setup.kscript")"

echo "== peak memory of 'play 0 999999' twice"
for count in "${played[@]}"; do
  scene "$count" "play 0 999999" "play 0 999999" >"$folder/play.kscript"
  printf '%-43s %s\n' "$count listed objects:" "$(measure "$folder/play.kscript")"
done
echo "== peak memory of 'render 0 999999'"
scene "${played[0]}" "render 0 999999" >"$folder/render.kscript"
printf '%-43s %s\n' "${played[0]} listed objects:" "$(measure "$folder/render.kscript")"
