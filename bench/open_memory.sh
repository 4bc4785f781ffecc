#!/usr/bin/env bash
# The peak memory of an open against the size of the file, for each shape of
# document (bench/document_shapes.h) at 1 MB and at 64 MB: each file is
# written by one run of kestrove_open_memory and opened by another, so that
# the open's peak holds nothing of the writing. The 64 MB file of tags takes
# about 5.5 GB to open.
#
#   bash bench/open_memory.sh [BUILD_DIR] [SHAPE...]   (default build/windows, every shape)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/windows}
shift || true
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(saved keys container objects tags)
program="$build_dir/bench/kestrove_open_memory"
[ -x "$program" ] || { echo "no $program: build the target kestrove_open_memory first" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for shape in "${shapes[@]}"; do
  for megabytes in 1 64; do
    file="$folder/$shape-$megabytes.ksdf"
    "$program" write "$shape" "$megabytes" "$file"
    printf '%-9s ' "$shape"
    "$program" open "$file" | sed "s|^$folder/||"
    rm -f "$file"
  done
done
