#!/usr/bin/env bash
# Checks that the suites catch faults: copies the tree to a temporary folder,
# puts one small fault at a time into the plug-in's source there, rebuilds and
# runs the suite (windows flavour) on it. The faults of the second list go into
# Kestrove.dylib, cross-built in the copy, and the dylib suite of this tree
# runs against that library. Every fault must make its suite fail; one that
# passes is a gap in the tests.
# Usage: scripts/mutation-check.sh            (MUTATION_JOBS=N sets the build and test jobs)
# The faults get a time budget after the baseline, MUTATION_SECONDS (default
# 900): on a slow machine the faults left when it runs out are listed as not
# tried. The dylib's faults go first; the others start at a place that moves
# with the day (MUTATION_START=N to choose it), so that successive runs try
# them all.
# Prints a table (fault, caught, first failing test) and exits non-zero when a
# tried fault survives, does not apply to the source as it is, or does not build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" python3

jobs="${MUTATION_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
budget="${MUTATION_SECONDS:-900}"
# A fault that makes a test hang is caught by this limit.
test_timeout=120

# Each fault: file | exact original text | replacement | what it breaks.
# "\n" in the texts stands for a line break. Each original must occur exactly once.
mutations=(
  'source/switch_rule.cpp|start_hidden == 0 ? position + 1 : position;|start_hidden == 0 ? position : position + 1;|parity of the switch rule flipped'
  'source/visibility_writes.cpp|  if (settings.editor) WriteParameter(handles, object, handles.editor.Handle(), editor);\n  if (settings.render) WriteParameter(handles, object, handles.render.Handle(), render);|  if (settings.render) WriteParameter(handles, object, handles.render.Handle(), render);\n  if (settings.editor) WriteParameter(handles, object, handles.editor.Handle(), editor);|902 written before 901'
  'source/console_text.cpp|"Given frame already defined "|"Given frame already defined"|blank of the refusal line dropped'
  'source/bake_keys.cpp|TimeOfFrame(frame, rate_)|TimeOfFrame(frame + 1, rate_)|baked key one frame late'
  'source/frame_buttons.cpp|  if (!frames.RemoveAt(selected)) PrintConsoleText(NoFrameAtPosition(selected));\n  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);\n  return true;|  if (!frames.RemoveAt(selected)) PrintConsoleText(NoFrameAtPosition(selected));\n  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);\n  return false;|selection reset after a removal skipped'
  'source/frame_buttons.cpp|  } else if (!frames.Add(frame)) {|  } else if (frames.Add(frame)) {\n    return;\n  } else {|no dirty mark after an add'
  'source/listed_object_modes.cpp|  for (int32_t i = 0; i < entries.Count(); ++i)\n    WriteModes(|  for (int32_t i = 1; i < entries.Count(); ++i)\n    WriteModes(|listed-objects loop skips the first entry'
  'source/evaluation.cpp|  startHidden = start_hidden;\n  return true;|  return true;|start-state change not cached'
  'source/frame_list.cpp|  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;\n  ++revision_;|  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;|unlisted-frame shortcut kept after an add'
  'source/remembered_list.cpp|HostNode* remembered = host::Resolve(was);|HostNode* remembered = was.node;|deleted remembered object written (no Resolve)'
  'source/bake.cpp|  if (frames_.Count() == 0) {\n    if (!old_track) return;|  if (frames_.Count() == 0) {\n    if (!old_track \|\| parameter == HOST_OBJECT_SHOW_IN_RENDER) return;|empty-list bake leaves the 902 track'
  'source/frame_storage.cpp|  if (static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(int64_t)) > host::RemainingBytes(stream)) {\n    return false;\n  }\n||count check of Read dropped'
  'host/entry_point.cpp|host::Tables()->version < HOST_API_VERSION|host::Tables()->version <= HOST_API_VERSION|interface version check off by one'
  'host/host_api.cpp|  return table && table->size >= sizeof(Table);|  return table != nullptr;|a table shorter than the plug-in needs accepted'
  'source/frame_drop_down.cpp|host::String("      ")|host::String("     ")|five blanks for the empty drop-down'
  'source/evaluation.cpp|    WriteMode(handles, object, settings, settings.Written(ModeAtFrame(|    if (listed \|\| frame < ascending.frames[0]) WriteMode(handles, object, settings, settings.Written(ModeAtFrame(|an unlisted frame after the first writes nothing'
  'source/bake_keys.cpp|TimeOfFrame(first - 1, rate_)|TimeFromSeconds(0.0 * first)|start key back at time 0'
  'source/frame_list.cpp|  --sortedCount_;\n||count of sorted frames stale after a removal'
  'source/frame_list.cpp|FrameList::View FrameList::Ascending() {\n  Sort();|FrameList::View FrameList::Ascending() {|the list saved unsorted'
  'source/frame_storage.cpp|    if (!valid) {\n      frames.Clear();\n      return false;|    if (!valid) {\n      return false;|a refused read keeps a partial list'
  'source/bake.cpp|  if (!curve) {\n    *refusal = "the host gave the track no curve";\n    host::RemoveTrack(track);\n    return nullptr;\n  }\n||a missing curve used anyway'
  'source/frame_list.h|  return value >= INT32_MIN && value <= INT32_MAX;|  return value >= INT32_MIN && value <= static_cast<int64_t>(INT32_MAX) + 1;|frame-number cap off by one at 2^31'
  'source/bake.cpp|  const char* refusal = nullptr;\n  HostNode* track = BuildTrack(|  const char* refusal = nullptr;\n  if (old_track) host::RemoveTrack(old_track);\n  old_track = nullptr;\n  HostNode* track = BuildTrack(|the old track removed before the new one is built'
  'source/frame_buttons.cpp|  } else if (unlisted > kMostPatternFrames) {|  } else if (pattern.Count() > kMostPatternFrames) {|pattern limit counts frames listed already'
  'source/listed_objects_snapshot.cpp|    if (first < i) entries_.items[i] = nullptr;\n||an object listed twice baked twice'
  'source/frame_storage.cpp|    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN &&\n        data.GetInt32(parameter.id, INT32_MAX) == INT32_MAX) {|    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN) {|a saved value at one fallback taken for missing'
  'source/frame_list.cpp|  if (listed == 0 \|\| (storage_.count > listed && storage_.items[listed] > storage_.items[listed - 1])) {|  if (listed >= 0) {|pattern frames taken as sorted among the listed'
  'source/frame_buttons.cpp|  } else if (!frames.Add(frame)) {\n    PrintConsoleText(NoMemoryForFrame(frame));\n  }|  } else {\n    frames.Add(frame);\n  }|Add frame without memory says nothing'
  'source/listed_objects_snapshot.cpp|  if (list.Count() != count) return Reading::kUnreadable;\n  for (int32_t i = 0; i < count; ++i) {\n    if (list.ObjectAt(document, i) != entries_.items[i]) return Reading::kUnreadable;\n  }\n||Objects list read once: a failed read passes'
  'source/listed_objects_snapshot.cpp|    if (first < 0 \|\| first > i \|\| entries_.items[first] != object) return Reading::kUnreadable;|    if (first > i \|\| (first >= 0 && entries_.items[first] != object)) return Reading::kUnreadable;|a listed object the host cannot place left out unseen'
  'source/listed_objects_snapshot.cpp|__LINE__)) return Reading::kNoMemory;|__LINE__)) return Reading::kRead;|no memory for the Objects list passes as empty'
  'source/bake.cpp|    PrintConsoleText(BakeCouldNotReadObjectsList());\n    return;|    PrintConsoleText(BakeCouldNotReadObjectsList());|listed objects read before a failed read baked anyway'
  'source/bake.cpp|    PrintConsoleText(BakeCouldNotReadObjectsList());\n||an unreadable Objects list refused without a word'
  'source/visibility_settings.cpp|  if (switched == kSwitchEditorOnly) return {true, false, shown};|  if (switched == kSwitchEditorOnly) return {true, true, shown};|Editor only writes the render visibility too'
  'source/visibility_settings.cpp|  return rule_mode == HOST_SHOW_ON ? shown : rule_mode;|  return rule_mode;|Shown as Default still writes on'
  'source/visibility_settings.cpp|  return held_mode == HOST_SHOW_OFF ? shown : HOST_SHOW_OFF;|  return held_mode == HOST_SHOW_OFF ? HOST_SHOW_ON : HOST_SHOW_OFF;|opposite objects shown as on whatever Shown as says'
  'source/listed_object_modes.cpp|    if (!listed \|\| listed == object \|\| entries.ListedBefore(i, listed)) continue;\n    ++place;|    ++place;\n    if (!listed \|\| listed == object \|\| entries.ListedBefore(i, listed)) continue;|a deleted listed object keeps its place in the delay'
  'source/opposite_object_modes.cpp|if (opposite && opposite != object)|if (opposite)|the tag'"'"'s own object written as its own opposite'
  'source/evaluation.cpp| &&\n      settings == lastSettings)| && true)|a change of Switch or Shown as waits for the next frame'
  'source/bake.cpp|bake.BakeTracks(opposite_object, {0, true});|bake.BakeTracks(opposite_object, {0, false});|opposite objects baked with the tag'"'"'s keys'
  'source/bake.cpp|    if (settings_.render) BakeTrack(object, HOST_OBJECT_SHOW_IN_RENDER, plan);|    BakeTrack(object, HOST_OBJECT_SHOW_IN_RENDER, plan);|the bake keys a visibility Switch leaves alone'
  'hostsim/documents/document_store.cpp|  if (read && stopped_at == size) return true;|  if (read) return true;|the host takes a read that left data unread'
  'hostsim/documents/document_file.cpp|    if (order > 0) return true;|    if (order >= 0) return true;|two keys at one time loaded'
  'hostsim/documents/document_store.cpp|  if (went_without_memory()) return false;\n||a tag without memory at an open called damaged'
  'hostsim/cli/script_session.cpp|  kestrove_cli::MakeNamesUnique(names, kUnnamed);\n  for (size_t index = 0; index < objects.size(); ++index) {|  for (size_t index = 0; index < objects.size(); ++index) {|objects of one name in a file left unnumbered'
)
# Faults built into Kestrove.dylib, for the suite against it.
dylib_mutations=(
  'source/switch_rule.cpp|start_hidden == 0 ? position + 1 : position;|start_hidden == 0 ? position : position + 1;|Kestrove.dylib: parity of the switch rule flipped'
)

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrove-mutation.XXXXXX")"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree"
# The tree as it is checked out (untracked files that git would take too).
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' path; do [ -e "$path" ] && printf '%s\0' "$path"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"

started=$SECONDS
(cd "$tree" && cmake --preset windows-flavour -DKESTROVE_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1) || {
  echo "mutation check: configuring the copy failed; see below" >&2
  tail -n 40 "$work/configure.log" >&2
  exit 1
}

build() { cmake --build "$tree/build/windows" -j "$jobs" >"$work/build.log" 2>&1; }
build_dylib() {
  (cd "$tree" && cmake --preset deliverable-macos --log-level=WARNING &&
    cmake --build --preset deliverable-macos -j "$jobs") >"$work/build.log" 2>&1
}
# The dylib suite of this tree, built when missing; it runs against the copy's library.
dylib_suite="$PWD/build/dylib-suite"
[ -f "$dylib_suite/CTestTestfile.cmake" ] || bash scripts/dylib-suite.sh >"$work/dylib-suite.log" 2>&1 || {
  echo "mutation check: the dylib suite does not build or pass; see below" >&2
  tail -n 40 "$work/dylib-suite.log" >&2
  exit 1
}

# Runs the suite of a build folder (default the copy's); prints the first
# failing test, or nothing when all passed. The dylib suite runs against the
# copy's Kestrove.dylib.
run_suite() {
  local log="$work/test.log" folder="${1:-$tree/build/windows}" plugin=()
  [ "$folder" = "$dylib_suite" ] && plugin=(env "KESTROVE_TEST_PLUGIN=$tree/build/deliverable-macos/Kestrove/Kestrove.dylib")
  if "${plugin[@]}" ctest --test-dir "$folder" -j "$jobs" --timeout "$test_timeout" --stop-on-failure \
    >"$log" 2>&1; then
    return 0
  fi
  # ctest lists the failures after "The following tests FAILED:" as "  12 - Name (Failed)".
  local first
  first="$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\) ([A-Za-z ]*)$/\1/p' |
    sed 's/  # GetParam() = .*//' | head -n 1)"
  echo "${first:-(ctest failed without a test: see the log)}"
  return 1
}

# Replaces the one occurrence of the original text; fails when it is missing or not unique.
apply_mutation() {
  python3 - "$@" <<'EOF'
import sys
path, original, replacement = sys.argv[1], sys.argv[2], sys.argv[3]
original = original.replace("\\n", "\n")
replacement = replacement.replace("\\n", "\n")
with open(path) as f:
    text = f.read()
found = text.count(original)
if found != 1:
    sys.exit(f"{path}: the original text occurs {found} times, not once")
with open(path, "w") as f:
    f.write(text.replace(original, replacement))
EOF
}

if ! build || ! build_dylib; then
  echo "mutation check: the unchanged copy does not build" >&2
  tail -n 40 "$work/build.log" >&2
  exit 1
fi
if failing="$(run_suite)" && failing="$(run_suite "$dylib_suite")"; then :; else
  echo "mutation check: the unchanged suite fails ($failing); no fault can be judged" >&2
  exit 1
fi
echo "baseline: built and passed in $(( SECONDS - started )) s"

rows=()
survivors=0
untried=0
start="${MUTATION_START:-$(( 10#$(date +%j) ))}"
start=$(( start % ${#mutations[@]} ))
echo "faults from number $start of ${#mutations[@]}, within $budget s"
all=("${dylib_mutations[@]}" "${mutations[@]:$start}" "${mutations[@]:0:$start}")
faults_started=$SECONDS
for index in "${!all[@]}"; do
  entry="${all[$index]}"
  builder=build
  suite="$tree/build/windows"
  if [ "$index" -lt "${#dylib_mutations[@]}" ]; then
    builder=build_dylib
    suite="$dylib_suite"
  fi
  # Split at unescaped '|' only; '\|' stands for itself.
  IFS=$'\x1f' read -r file original replacement description < <(
    python3 -c 'import re,sys; print("\x1f".join(p.replace("\\|","|") for p in re.split(r"(?<!\\)\|", sys.argv[1])))' "$entry")
  if [ $(( SECONDS - faults_started )) -ge "$budget" ]; then
    rows+=("$description|not tried|time budget spent|0")
    untried=$(( untried + 1 ))
    continue
  fi
  mutation_started=$SECONDS
  cp "$tree/$file" "$work/original"
  if ! apply_mutation "$tree/$file" "$original" "$replacement" 2>"$work/apply.log"; then
    rows+=("$description|not applied|$(cat "$work/apply.log")|0")
    survivors=$(( survivors + 1 ))
    continue
  fi
  if ! "$builder"; then
    caught="does not build"
    first="$(grep -m 1 'error:' "$work/build.log" || true)"
    survivors=$(( survivors + 1 ))
  elif first="$(run_suite "$suite")"; then
    caught="NO"
    first="-"
    survivors=$(( survivors + 1 ))
  else
    caught="yes"
  fi
  # A fresh copy of the original is newer than the objects, so the next build recompiles it.
  cp "$work/original" "$tree/$file"
  rows+=("$description|$caught|$first|$(( SECONDS - mutation_started ))")
done
# Leave the copy's builds as they were found, in case they are kept for a look.
build || true
build_dylib || true

echo
printf '%-50s %-8s %-6s %s\n' "mutation" "caught" "time" "failing test (first reported)"
for row in "${rows[@]}"; do
  IFS='|' read -r description caught first seconds <<<"$row"
  printf '%-50s %-8s %-6s %s\n' "$description" "$caught" "${seconds}s" "$first"
done
echo
echo "mutation check: ${#all[@]} mutations, $(( ${#all[@]} - untried )) tried, $(( ${#all[@]} - untried - survivors )) caught, total $(( SECONDS - started )) s with $jobs jobs"
[ "$survivors" -eq 0 ]
