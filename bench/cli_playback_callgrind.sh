#!/usr/bin/env bash
# The tag against its own baked tracks as a user meets them: through
# kestrove-host, a 'play 0 1999' of a scene whose tag lists frames 0, 2, 4,
# ..., counted by callgrind. Only the play is counted (toggle-collect on a
# function): not the launch, the scene or the file. Each scene is made once
# by the host run natively and saved; the counted run opens it, evaluates
# once (the tag makes its plan there) and plays. A bare document of the same
# object and rate, with neither tag nor tracks, is played the same way and
# subtracted from both: what remains is what the tag or the tracks add.
# Two counts of each play: the whole play action, and its frames alone (the
# host's play loop, without the check of the first frame's switch on a copy
# of the document, and without the timeline's output). Figures only; nothing
# here fails on a figure.
#
#   bash bench/cli_playback_callgrind.sh [BUILD_DIR] [LISTED...]   (default build/windows, 1000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/windows}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 100000)
host="$PWD/$build_dir/hostsim/kestrove-host"
[ -x "$host" ] || { echo "no $host: build the target kestrove-host first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
first=0
last=1999
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# A document with Cube; with LISTED > 0, a tag on Cube listing frames 0, 2,
# 4, ... (LISTED of them), then the lines given, then a save to FILE.
scene() {
  local file=$1 listed=$2
  shift 2
  echo launch
  echo "document Scene"
  echo "rate 25"
  echo "object Cube"
  if ((listed > 0)); then
    echo "tag blink Cube"
    for ((frame = 0; frame < 2 * listed; frame += 2)); do
      echo "set blink KESTROVE_FRAME $frame"
      echo "press blink KESTROVE_ADD_FRAME"
    done
  fi
  printf '%s\n' "$@"
  echo "save $file"
}

play_action='kestrove_cli::PlayAndDrawTimeline*'
play_loop='hostsim::Host::PlayFrames(*'

# Instructions of function $2 in the play of document file $1.
count_play() {
  local name
  name=$(basename "$1" .ksdf)
  printf '%s\n' launch "open $1 Loaded" "frame $first" evaluate "play $first $last" >"$folder/$name.play"
  valgrind --tool=callgrind --callgrind-out-file="$folder/$name.out" --collect-atstart=no \
    "--toggle-collect=$2" "$host" "$folder/$name.play" >/dev/null 2>"$folder/$name.log" ||
    { cat "$folder/$name.log" >&2; return 1; }
  local counted
  counted=$(sed -n 's/^summary: *//p' "$folder/$name.out")
  # A renamed function counts nothing rather than failing.
  [ "${counted:-0}" -gt 0 ] || { echo "callgrind counted nothing in $2" >&2; return 1; }
  echo "$counted"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

make_file() {
  scene "$@" >"$folder/make.kscript"
  (cd "$folder" && "$host" make.kscript >/dev/null) || { echo "the scene for $1 failed" >&2; exit 1; }
}

make_file "$folder/bare.ksdf" 0
bare_action=$(count_play "$folder/bare.ksdf" "$play_action")
bare_loop=$(count_play "$folder/bare.ksdf" "$play_loop")
frames=$((last - first + 1))
echo "== 'play $first $last' through kestrove-host: instructions over a bare document's play"
echo "   (bare: $bare_action the play action, $bare_loop its frames)"
printf '%-14s %-12s %13s %13s %11s %11s %10s\n' "Listed frames" "Counted" "Tag" "Baked tracks" \
  "Tag/frame" "Tracks/frame" "Tag/tracks"
for listed in "${sizes[@]}"; do
  make_file "$folder/tag-$listed.ksdf" "$listed"
  make_file "$folder/tracks-$listed.ksdf" "$listed" "bake blink" "delete-tag blink"
  for counted in action loop; do
    function_name=play_$counted
    bare_name=bare_$counted
    tag=$(($(count_play "$folder/tag-$listed.ksdf" "${!function_name}") - ${!bare_name}))
    tracks=$(($(count_play "$folder/tracks-$listed.ksdf" "${!function_name}") - ${!bare_name}))
    [ "$counted" = action ] && label="play action" || label="frames alone"
    printf '%-14s %-12s %13s %13s %11s %11s %10s\n' "$listed" "$label" "$tag" "$tracks" "$((tag / frames))" \
      "$((tracks / frames))" "$(ratio "$tag" "$tracks")"
  done
done
