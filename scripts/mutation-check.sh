#!/usr/bin/env bash
# Checks that the suites catch faults: puts one small fault at a time into the
# source, builds it and runs the tests on it. Every fault must make them fail;
# one that passes is a gap in the tests.
#
# It starts from the build trees that the test command's earlier steps built
# and passed, and builds no baseline of its own: build/windows (preset
# windows-flavour), build/macos (macos-flavour) and build/deliverable-macos
# (Kestrove.dylib, from scripts/deliverables.sh). A tree that is missing or not
# up to date stops it, with the command that builds it.
#
# The faults go into a copy of the checkout at the checkout's own path, each
# step in a private mount and process namespace of its own
# (scripts/checkout-copy.sh): an overlay over the checkout, or where overlayfs
# does not mount, copies of the build trees and of the faults' files bound
# over the originals. The checkout's files and times are compared before and
# after; a change fails the script. A fault is written into its file, built
# incrementally (ninja compiles that file and links what holds it) and
# judged; then the file is written back as it was, newer than the fault's
# objects, so that the next build compiles it again.
#
# The tests that cover a fault run first and the rest only when those pass.
# The build says which they cover: before the faults, each file is touched in
# the copy and a dry run (ninja -n) lists what would be linked again, the
# test programs that hold the file (directly or through a library) and the
# plug-in, which the programs labelled plugin load through its entry point;
# then the file gets its time back. Each program's tests carry its name as a
# label, so ctest -L and -LE choose them. Within each step the tests that
# took over 2 s in the tree's last run (ctest's record: the fault sweep, a
# million frames) go after the others, and the step ends at the first failure
# that ctest reports: its own --stop-on-failure waits for the tests still
# running. The faults of the second list go into Kestrove.dylib, rebuilt in
# the copy's build/deliverable-macos, and are judged by the dylib suite:
# build/macos's tests labelled plugin or dylib against that library (ctest
# --preset dylib-suite, whose KESTROVE_TEST_PLUGIN names it).
#
# Usage: scripts/mutation-check.sh            (MUTATION_JOBS=N sets the build and test jobs)
# The faults get a time budget, MUTATION_SECONDS (default 900): on a slow
# machine the faults left when it runs out are listed as not tried. The
# dylib's faults go first; the others start at a place that moves with the day
# (MUTATION_START=N to choose it), so that successive runs try them all.
# CHECKOUT_COPIES=1 takes the copies even where overlayfs mounts.
# Prints a table (fault, caught, time, first failing test) and exits non-zero
# when a tried fault survives, does not apply to the source as it is, or does
# not build, or when the checkout is not as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh
source scripts/checkout-copy.sh
require_packages "${NATIVE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" python3 util-linux mount

jobs="${MUTATION_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
budget="${MUTATION_SECONDS:-900}"
# A fault that makes a test hang is caught by this limit.
test_timeout=120
windows_tree=build/windows
macos_tree=build/macos
dylib_tree=build/deliverable-macos
# The plug-in library in the windows tree, as ninja names it.
plugin_output=plugin/Kestrove/Kestrove.so

# Each fault: file | exact original text | replacement | what it breaks.
# "\n" in the texts stands for a line break. Each original must occur exactly once.
mutations=(
  'source/switch_rule.cpp|start_hidden == 0 ? position + 1 : position;|start_hidden == 0 ? position : position + 1;|parity of the switch rule flipped'
  'source/visibility_writes.cpp|  if (settings.editor) WriteParameter(handles, object, handles.editor.Handle(), editor);\n  if (settings.render) WriteParameter(handles, object, handles.render.Handle(), render);|  if (settings.render) WriteParameter(handles, object, handles.render.Handle(), render);\n  if (settings.editor) WriteParameter(handles, object, handles.editor.Handle(), editor);|902 written before 901'
  'source/console_text.cpp|"Given frame already defined "|"Given frame already defined"|blank of the refusal line dropped'
  'source/bake_keys.cpp|TimeOfFrame(frame, rate_)|TimeOfFrame(frame + 1, rate_)|baked key one frame late'
  'source/frame_buttons.cpp|  if (!frames.RemoveAt(selected)) PrintConsoleText(NoFrameAtPosition(selected));\n  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);\n  return true;|  if (!frames.RemoveAt(selected)) PrintConsoleText(NoFrameAtPosition(selected));\n  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);\n  return false;|selection reset after a removal skipped'
  'source/frame_buttons.cpp|  } else if (!frames.Add(frame)) {|  } else if (frames.Add(frame)) {\n    return;\n  } else {|no dirty mark after an add'
  'source/planned_object_modes.cpp|  for (int64_t i = 0; i < plan.Count(); ++i) {|  for (int64_t i = 1; i < plan.Count(); ++i) {|the plan'"'"'s first row never written'
  'source/evaluation.cpp|  cachedStartHidden = start_hidden;\n  return true;|  return true;|start-state change not cached'
  'source/frame_list.cpp|  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;\n  ++revision_;|  if (!storage_.Append(frame, __FILE__, __LINE__)) return false;|unlisted-frame shortcut kept after an add'
  'source/remembered_list.cpp|HostNode* remembered = host::Resolve(was);|HostNode* remembered = was.node;|deleted remembered object written (no Resolve)'
  'source/bake.cpp|  if (frames_.Count() == 0) {\n    if (!old_track) return;|  if (frames_.Count() == 0) {\n    if (!old_track \|\| parameter == HOST_OBJECT_SHOW_IN_RENDER) return;|empty-list bake leaves the 902 track'
  'source/frame_storage.cpp|  if (static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(int64_t)) > host::RemainingBytes(stream)) {\n    return false;\n  }\n||count check of Read dropped'
  'host/entry_point.cpp|host::Tables()->version < HOST_API_VERSION|host::Tables()->version <= HOST_API_VERSION|interface version check off by one'
  'host/host_api.cpp|  return table && table->size >= sizeof(Table);|  return table != nullptr;|a table shorter than the plug-in needs accepted'
  'source/frame_drop_down.cpp|host::String("      ")|host::String("     ")|five blanks for the empty drop-down'
  'source/evaluation.cpp|    WriteMode(handles_, object, settings, settings.Written(ModeFromDeciding(|    if (listed \|\| frame < ascending.frames[0]) WriteMode(handles_, object, settings, settings.Written(ModeFromDeciding(|an unlisted frame after the first writes nothing'
  'source/bake_keys.cpp|TimeOfFrame(first - 1, rate_)|TimeFromSeconds(0.0 * first)|start key back at time 0'
  'source/frame_list.cpp|  --sorted_count_;\n||count of sorted frames stale after a removal'
  'source/frame_list.cpp|FrameList::View FrameList::Ascending() {\n  Sort();|FrameList::View FrameList::Ascending() {|the list saved unsorted'
  'source/frame_storage.cpp|    if (!valid) {\n      frames.Clear();\n      return false;|    if (!valid) {\n      return false;|a refused read keeps a partial list'
  'source/bake.cpp|  if (!curve) {\n    *refusal = "the host gave the track no curve";\n    host::RemoveTrack(track);\n    return nullptr;\n  }\n||a missing curve used anyway'
  'source/frame_list.h|  return value >= INT32_MIN && value <= INT32_MAX;|  return value >= INT32_MIN && value <= static_cast<int64_t>(INT32_MAX) + 1;|frame-number cap off by one at 2^31'
  'source/bake.cpp|  const char* refusal = nullptr;\n  HostNode* track = BuildTrack(|  const char* refusal = nullptr;\n  if (old_track) host::RemoveTrack(old_track);\n  old_track = nullptr;\n  HostNode* track = BuildTrack(|the old track removed before the new one is built'
  'source/frame_buttons.cpp|  } else if (unlisted > kMostPatternFrames) {|  } else if (pattern.Count() > kMostPatternFrames) {|pattern limit counts frames listed already'
  'source/object_plan.h|!seen.Insert(entry)) continue;|!(seen.Insert(entry) \|\| true)) continue;|an object listed twice written and baked twice'
  'source/frame_storage.cpp|    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN &&\n        data.GetInt32(parameter.id, INT32_MAX) == INT32_MAX) {|    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN) {|a saved value at one fallback taken for missing'
  'source/frame_list.cpp|  if (listed == 0 \|\| (storage_.count > listed && storage_.items[listed] > storage_.items[listed - 1])) {|  if (listed >= 0) {|pattern frames taken as sorted among the listed'
  'source/frame_buttons.cpp|  } else if (!frames.Add(frame)) {\n    PrintConsoleText(NoMemoryForFrame(frame));\n  }|  } else {\n    frames.Add(frame);\n  }|Add frame without memory says nothing'
  'source/listed_objects_snapshot.cpp|  if (list.Count() != count) return Reading::kUnreadable;\n  for (int32_t i = 0; i < count; ++i) {\n    if (list.ObjectAt(document, i) != entries_.items[i]) return Reading::kUnreadable;\n  }\n||Objects list read once: a failed read passes'
  'source/listed_objects_snapshot.cpp|__LINE__)) return Reading::kNoMemory;|__LINE__)) return Reading::kRead;|no memory for the Objects list passes as empty'
  'source/bake.cpp|    PrintConsoleText(BakeCouldNotReadObjectLists());\n    return;|    PrintConsoleText(BakeCouldNotReadObjectLists());|listed objects read before a failed read baked anyway'
  'source/bake.cpp|    PrintConsoleText(BakeCouldNotReadObjectLists());\n||an unreadable Objects list refused without a word'
  'source/visibility_settings.cpp|  if (switch_entry == kSwitchEditorOnly) return {true, false, shown};|  if (switch_entry == kSwitchEditorOnly) return {true, true, shown};|Editor only writes the render visibility too'
  'source/visibility_settings.cpp|  return rule_mode == HOST_SHOW_ON ? shown : rule_mode;|  return rule_mode;|Shown as Default still writes on'
  'source/visibility_settings.cpp|  return held_mode == HOST_SHOW_OFF ? shown : HOST_SHOW_OFF;|  return held_mode == HOST_SHOW_OFF ? HOST_SHOW_ON : HOST_SHOW_OFF;|opposite objects shown as on whatever Shown as says'
  'source/object_plan.h|      if (!entry \|\| entry == object \|\| !seen.Insert(entry)) continue;\n      const int64_t row_place = opposite ? 0 : ++place;|      const int64_t row_place = opposite ? 0 : ++place;\n      if (!entry \|\| entry == object \|\| !seen.Insert(entry)) continue;|a deleted listed object keeps its place in the delay'
  'source/frame_pattern.cpp|  next_ += pattern_.random ? pattern_.RandomGap(gaps_) : pattern_.every;|  next_ += pattern_.every;|a random pattern spaced as a regular one'
  'source/object_order.h|    if (order == kOrderReverse) {|    if (order == kOrderReverse + 10) {|Order Reverse taken as list order'
  'source/object_plan.h|    ObjectSet seen;\n    if (AddRows(listed, object, delay, false, seen)) {|    ObjectSet seen;\n    object = nullptr;\n    if (AddRows(listed, object, delay, false, seen)) {|the tag'"'"'s own object written as a listed and as its own opposite'
  'source/evaluation.cpp|rememberedObjects.Revision() == plan_listed_revision_ &&\n         ||the plan kept after the Objects list changed'
  'source/evaluation.cpp|delay == plan_delay_ &&|(delay == plan_delay_ \|\| true) &&|the plan kept after the delay changed'
  'source/evaluation.cpp| &&\n      settings == last_settings_)| && true)|a change of Switch or Shown as waits for the next frame'
  'source/bake.cpp|      bake.BakeTracks(row.object, row);|      bake.BakeTracks(row.object, {row.object, row.place, row.offset, false});|opposite objects baked with the tag'"'"'s keys'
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

started=$SECONDS
# The commands that build and test each tree; the test command runs them all.
declare -A builds=(
  ["$windows_tree"]="cmake --preset windows-flavour && cmake --build --preset windows-flavour && ctest --preset windows-flavour"
  ["$macos_tree"]="cmake --preset macos-flavour && cmake --build --preset macos-flavour && bash scripts/dylib-suite.sh"
  ["$dylib_tree"]="bash scripts/deliverables.sh"
)
# What each tree holds once built and tested (ctest's record of the test times).
absent=0
for needed in "$windows_tree|Testing/Temporary/CTestCostData.txt" "$windows_tree|$plugin_output" \
  "$macos_tree|Testing/Temporary/CTestCostData.txt" "$dylib_tree|Kestrove/Kestrove.dylib"; do
  tree="${needed%%|*}"
  if [ ! -e "$tree/${needed#*|}" ]; then
    echo "mutation check: $tree/${needed#*|} is missing; build and test with: ${builds[$tree]}" >&2
    absent=1
  fi
done
[ "$absent" -eq 0 ] || exit 1

# The checkout's state: what git sees, and every file with its size and time.
checkout_state() {
  git status --porcelain=v1 --untracked-files=all
  find . -path ./.git -prune -o -printf '%p %s %T@\n' | LC_ALL=C sort | sha256sum
}
before="$(checkout_state)"

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrove-mutation.XXXXXX")"
# The overlay's work folder is left unreadable to its owner.
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
copy_open "$work/copy" "$windows_tree" "$macos_tree" "$dylib_tree" || exit 1
echo "the copy of the checkout: $copy_kind"
for tree in "$windows_tree" "$macos_tree" "$dylib_tree"; do
  if ! copy_run ninja -C "$tree" -n >"$work/dry-run.log" 2>&1 || ! grep -q '^ninja: no work to do' "$work/dry-run.log"; then
    echo "mutation check: $tree is not up to date with the source; build and test it with: ${builds[$tree]}" >&2
    exit 1
  fi
done

build_windows() { copy_run cmake --build "$windows_tree" -j "$jobs" >"$work/build.log" 2>&1; }
build_dylib() { copy_run cmake --build --preset deliverable-macos -j "$jobs" >"$work/build.log" 2>&1; }

# Runs ctest in the copy with ARGUMENTS; prints the first failing test, or
# nothing when all passed. --stop-on-failure starts no more tests after a
# failure but waits for those running (the fault sweep takes 20 s on 2
# cores), so the run is ended as soon as ctest reports a failure.
run_tests() {
  local log="$work/test.log" status=0 first
  copy_start ctest -j "$jobs" --timeout "$test_timeout" --stop-on-failure "$@" >"$log" 2>&1
  # A finished test that failed: "  7/486 Test #216: Name ......***Failed   6.89 sec"
  # (or ***Timeout, ***Exception: ..., ***Not Run).
  while kill -0 "$copy_started" 2>/dev/null && ! grep -q '\*\*\*[A-Z]' "$log"; do sleep 0.2; done
  if grep -q '\*\*\*[A-Z]' "$log"; then
    copy_stop
    status=1
  else
    wait "$copy_started" || status=$?
  fi
  [ "$status" -ne 0 ] || return 0
  first="$(sed -n 's/^.* Test *#[0-9]*: \(.*\) \.*\*\*\*[A-Z].*$/\1/p' "$log" | sed 's/  # GetParam() = .*//' | head -n 1)"
  echo "${first:-(ctest failed without a test: see the log)}"
  return 1
}

# The tests that took over 2 s in TREE's last run, by ctest's record (the
# fault sweep, a million frames), as a regular expression: they go after the
# others of their step, which catch most faults sooner.
slow_tests() {
  python3 - "$1/Testing/Temporary/CTestCostData.txt" <<'EOF'
import re, sys
slow = []
with open(sys.argv[1]) as f:
    for line in f:
        if line.startswith("---"):
            break
        name, _, cost = line.rstrip("\n").rsplit(" ", 2)
        if float(cost) > 2:
            slow.append(re.escape(name))
print("^(" + "|".join(slow) + ")$" if slow else "")
EOF
}
# Runs the tests that ARGUMENTS choose, the slow ones (SLOW) last.
run_quick_then_slow() {
  local slow="$1"
  shift
  if [ -z "$slow" ]; then
    run_tests "$@"
  else
    run_tests "$@" -E "$slow" && run_tests "$@" -R "$slow"
  fi
}
# The windows suite on a fault in FILE: the tests that cover it, then the rest.
judge_windows() {
  local labels="${covering[$1]:-}"
  if [ -z "$labels" ]; then
    run_quick_then_slow "$windows_slow" --test-dir "$windows_tree"
  else
    run_quick_then_slow "$windows_slow" --test-dir "$windows_tree" -L "^($labels)\$" &&
      run_tests --test-dir "$windows_tree" -LE "^($labels)\$"
  fi
}
judge_dylib() {
  run_quick_then_slow "$macos_slow" --preset dylib-suite
}

windows_slow="$(slow_tests "$windows_tree")"
macos_slow="$(slow_tests "$macos_tree")"
copy_run ctest --test-dir "$windows_tree" --print-labels | sed -n 's/^  \([A-Za-z0-9_]*\)$/\1/p' >"$work/program-labels"

# Replaces the one occurrence of the original text; fails when it is missing or not unique.
apply_mutation_program='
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
'

start="${MUTATION_START:-$(( 10#$(date +%j) ))}"
start=$(( start % ${#mutations[@]} ))
all=("${dylib_mutations[@]}" "${mutations[@]:$start}" "${mutations[@]:0:$start}")
files=()
originals=()
replacements=()
descriptions=()
for entry in "${all[@]}"; do
  # Split at unescaped '|' only; '\|' stands for itself.
  IFS=$'\x1f' read -r file original replacement description < <(
    python3 -c 'import re,sys; print("\x1f".join(p.replace("\\|","|") for p in re.split(r"(?<!\\)\|", sys.argv[1])))' "$entry")
  files+=("$file")
  originals+=("$original")
  replacements+=("$replacement")
  descriptions+=("$description")
  copy_add_file "$file"
done

# Before anything is built: a fault whose original text the source no longer
# holds exactly once (the code moved or was reworded) is named with the line of
# this script to change, and the run stops.
# One python for all of them: a start of python per fault costs seconds.
stale_program='
import sys
args = sys.argv[1:]
script = open("scripts/mutation-check.sh").read().splitlines()
stale = 0
for path, original, description in zip(args[0::3], args[1::3], args[2::3]):
    try:
        found = open(path).read().count(original.replace("\\n", "\n"))
    except FileNotFoundError:
        why = f"there is no file {path}"
    else:
        if found == 1:
            continue
        why = f"{path} holds its original text {found} times, not once"
    line = next(n for n, text in enumerate(script, 1) if f"|{description}\x27" in text)
    print(f"mutation check: the fault \x27{description}\x27 no longer applies: {why};"
          f" change its entry at scripts/mutation-check.sh:{line} to the source as it is now", file=sys.stderr)
    stale += 1
sys.exit(1 if stale else 0)
'
triples=()
for index in "${!all[@]}"; do
  triples+=("${files[$index]}" "${originals[$index]}" "${descriptions[$index]}")
done
python3 -c "$stale_program" "${triples[@]}" || exit 1

# The tests that cover each file of the windows faults, as labels, from the
# build: with the file touched, a dry run (ninja -n) lists what ninja would
# link again, the test programs that hold the file and the plug-in (then the
# programs labelled plugin, which load it). The file then gets its time back,
# so that the copy stays at the baseline.
# shellcheck disable=SC2016
dry_runs='
tree="$1" times="$2"
shift 2
for file; do
  touch "$file"
  ninja -C "$tree" -n | sed -n "s|^\[[0-9/]*\] Linking [A-Za-z ]* \([^ ]*\)\$|$file \1|p"
  touch -r "$times/$file" "$file"
done'
windows_files=()
for file in "${files[@]:${#dylib_mutations[@]}}"; do
  [ -e "$work/times/$file" ] && continue
  mkdir -p "$(dirname "$work/times/$file")"
  touch -r "$file" "$work/times/$file"
  windows_files+=("$file")
done
copy_run bash -c "$dry_runs" dry-runs "$windows_tree" "$work/times" "${windows_files[@]}" >"$work/linked"
declare -A covering
while read -r file output; do
  case "$output" in
    "$plugin_output") label=plugin ;;
    tests/*)
      label="${output#tests/}"
      grep -qxF -- "$label" "$work/program-labels" || continue
      ;;
    *) continue ;;
  esac
  covering[$file]="${covering[$file]:+${covering[$file]}|}$label"
done <"$work/linked"
echo "trees checked and the faults' tests chosen in $(( SECONDS - started )) s"

rows=()
seconds_taken=()
survivors=0
untried=0
echo "faults from number $start of ${#mutations[@]}, within $budget s, $jobs jobs"
faults_started=$SECONDS
for index in "${!all[@]}"; do
  file="${files[$index]}"
  original="${originals[$index]}"
  replacement="${replacements[$index]}"
  description="${descriptions[$index]}"
  builder=build_windows
  judge=judge_windows
  first_tests="${covering[$file]:-all}"
  if [ "$index" -lt "${#dylib_mutations[@]}" ]; then
    builder=build_dylib
    judge=judge_dylib
    first_tests="the dylib suite"
  fi
  if [ $(( SECONDS - faults_started )) -ge "$budget" ]; then
    rows+=("$description|not tried|time budget spent|0")
    untried=$(( untried + 1 ))
    continue
  fi
  mutation_started=$SECONDS
  cp "$file" "$work/original"
  if ! copy_run python3 -c "$apply_mutation_program" "$file" "$original" "$replacement" 2>"$work/apply.log"; then
    rows+=("$description|not applied|$(cat "$work/apply.log")|0")
    survivors=$(( survivors + 1 ))
    continue
  fi
  if ! "$builder"; then
    caught="does not build"
    first="$(grep -m 1 'error:' "$work/build.log" || true)"
    survivors=$(( survivors + 1 ))
  elif first="$("$judge" "$file")"; then
    caught="NO"
    first="-"
    survivors=$(( survivors + 1 ))
  else
    caught="yes"
  fi
  # Written afresh, the file is newer than the fault's objects: the next
  # fault's build compiles it again.
  copy_run cp "$work/original" "$file"
  seconds_taken+=($(( SECONDS - mutation_started )))
  echo "$(( index + 1 ))/${#all[@]} $description: $caught in $(( SECONDS - mutation_started )) s (first: $first_tests)"
  rows+=("$description|$caught|$first|$(( SECONDS - mutation_started ))")
done

echo
printf '%-50s %-8s %-6s %s\n' "mutation" "caught" "time" "failing test (first reported)"
for row in "${rows[@]}"; do
  IFS='|' read -r description caught first seconds <<<"$row"
  printf '%-50s %-8s %-6s %s\n' "$description" "$caught" "${seconds}s" "$first"
done
echo
tried=$(( ${#all[@]} - untried ))
median=0
if [ "${#seconds_taken[@]}" -gt 0 ]; then
  median="$(printf '%s\n' "${seconds_taken[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
fi
echo "mutation check: ${#all[@]} mutations, $tried tried, $(( tried - survivors )) caught," \
  "total $(( SECONDS - started )) s with $jobs jobs, $median s a fault at the median ($copy_kind)"

status=0
[ "$survivors" -eq 0 ] || status=1
if [ "$(checkout_state)" != "$before" ]; then
  echo "mutation check: the checkout's files changed during the run" >&2
  status=1
fi
left="$(copy_left_mounted)"
if [ -n "$left" ]; then
  echo "mutation check: processes still hold the copy mounted: $left" >&2
  status=1
fi
exit "$status"
