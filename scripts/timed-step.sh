# Sourced by the project's commands: runs one step under a title and says how
# long it took, so that every run reports the time of each step.
timed_step() {
  local title="$1" started finished
  shift
  echo
  echo "== $title"
  started=$(date +%s%N)
  "$@"
  finished=$(date +%s%N)
  echo "-- $title: $(((finished - started) / 1000000)) ms"
}
