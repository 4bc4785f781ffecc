# Sourced by the project's commands: runs one step under a title and says how
# long it took; print_step_table shows every step's time at the end, with an
# estimate for a machine of 2 cores.
step_titles=()
step_wall_ms=()
step_cpu_ms=()

# Sets children_cpu_ms to the processor time of the shell's finished
# children. The builtin must run in this shell itself: a subshell would count
# only its own children.
mkdir -p build
step_times_file=build/.step-times.$$
children_cpu_ms=0
read_children_cpu_ms() {
  times >"$step_times_file"
  children_cpu_ms=$(tail -n 1 "$step_times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, part, "m"); total += part[1] * 60 + substr(part[2], 1, length(part[2]) - 1) }
    printf "%d\n", total * 1000 }')
}

timed_step() {
  local title="$1" started finished cpu_before cpu_after
  shift
  echo
  echo "== $title"
  read_children_cpu_ms
  cpu_before=$children_cpu_ms
  started=$(date +%s%N)
  local status=0
  "$@" || status=$?
  finished=$(date +%s%N)
  read_children_cpu_ms
  cpu_after=$children_cpu_ms
  step_titles+=("$title$([ "$status" -eq 0 ] || echo " (FAILED)")")
  step_wall_ms+=($(((finished - started) / 1000000)))
  step_cpu_ms+=($((cpu_after - cpu_before)))
  echo "-- $title: $(((finished - started) / 1000000)) ms$([ "$status" -eq 0 ] || echo ", FAILED with exit $status")"
  return "$status"
}

seconds() { awk -v ms="$1" 'BEGIN { printf "%.1f", ms / 1000 }'; }

# A step on 2 cores takes at least its time here and at least half the
# processor time it used: the larger of the two is its estimate.
print_step_table() {
  [ ${#step_titles[@]} -gt 0 ] || return 0
  local i wall cpu estimate total_wall=0 total_cpu=0 total_estimate=0
  echo
  printf '%-84s %9s %9s %11s\n' "step ($(nproc) cores here)" "time s" "cpu s" "2 cores s"
  for i in "${!step_titles[@]}"; do
    wall=${step_wall_ms[$i]}
    cpu=${step_cpu_ms[$i]}
    estimate=$((cpu / 2 > wall ? cpu / 2 : wall))
    total_wall=$((total_wall + wall))
    total_cpu=$((total_cpu + cpu))
    total_estimate=$((total_estimate + estimate))
    printf '%-84.84s %9.1f %9.1f %11.1f\n' "${step_titles[$i]}" "$(seconds "$wall")" "$(seconds "$cpu")" \
      "$(seconds "$estimate")"
  done
  printf '%-84s %9.1f %9.1f %11.1f\n' "total (2-core estimate $((total_estimate / 60000)) min)" \
    "$(seconds "$total_wall")" "$(seconds "$total_cpu")" "$(seconds "$total_estimate")"
}

# record_steps_in FILE FRESH: the steps are also written to FILE as the
# command exits, for scripts/ci-figures.sh: facts of the run (FRESH: yes when
# the command started without build trees), then one line a step.
steps_record=""
record_steps_in() {
  steps_record="$1"
  steps_fresh="$2"
  steps_started_utc="$(date -u +%Y-%m-%dT%H:%M:%SZ)"
  steps_started_ms=$(date +%s%N)
  # The cores the run starts with: what a command pinned later could change.
  steps_cores="$(nproc)"
  steps_cpus="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
}
write_steps_record() {
  local status="$1" i changes=no
  [ -z "$(git status --porcelain 2>/dev/null)" ] || changes=yes
  mkdir -p "$(dirname "$steps_record")"
  {
    echo "# commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "# local changes: $changes"
    echo "# cores: $steps_cores"
    echo "# machine cores: $(nproc --all)"
    echo "# cpus allowed: $steps_cpus"
    echo "# started: $steps_started_utc"
    echo "# build trees new: $steps_fresh"
    echo "# wall ms: $((($(date +%s%N) - steps_started_ms) / 1000000))"
    echo "# exit: $status"
    for i in "${!step_titles[@]}"; do
      printf '%s\t%s\t%s\n' "${step_titles[$i]}" "${step_wall_ms[$i]}" "${step_cpu_ms[$i]}"
    done
  } >"$steps_record"
}

# Commands add their clean-up to step_cleanup; it runs as the command exits.
# A command that calls report_steps_at_exit also prints the table then,
# failed or not, unless a command that sourced this file runs it.
step_cleanup=()
step_table_wanted=0
finish_steps() {
  local status=$? command
  for command in "${step_cleanup[@]}"; do eval "$command" || true; done
  [ "$step_table_wanted" -eq 0 ] || print_step_table
  [ -z "$steps_record" ] || write_steps_record "$status"
  rm -f "$step_times_file"
  return "$status"
}
trap finish_steps EXIT
if [ -z "${KESTROVE_STEPS_NESTED:-}" ]; then
  export KESTROVE_STEPS_NESTED=1
  report_steps_at_exit() { step_table_wanted=1; }
else
  report_steps_at_exit() { :; }
fi

# logged_step TITLE LOG COMMAND...: a timed step whose output goes to LOG; the
# log's last lines are shown when it fails, and its summary when it passes.
logged_step() {
  local title="$1" log="$2"
  shift 2
  mkdir -p "$(dirname "$log")"
  timed_step "$title" run_logged "$log" "$@"
}
run_logged() {
  local log="$1" status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED (exit $status): $*; the end of $log:" >&2
    tail -n 60 "$log" >&2
    return "$status"
  fi
  # A test run's summary, or else the log's last line.
  local summary
  summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)"
  [ -n "$summary" ] || summary="$(grep -v '^[[:space:]]*$' "$log" | tail -n 1 || true)"
  # A quiet build (ninja --quiet) logs nothing when all is well.
  [ -n "$summary" ] || summary="done, nothing to report"
  echo "$summary  (log: $log)"
}
