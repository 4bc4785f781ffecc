#!/usr/bin/env bash
# Facts that texts state and the source decides, so that they cannot drift:
# - the number of faults of scripts/mutation-check.sh, written into
#   docs/reliability.md between its "fault count" markers;
# - every file of the repository that README.md, docs/INSTALL.txt.in, a
#   page of docs/ or the README of a folder names in backquotes exists.
# Without an argument it writes the count (scripts/update-expected.sh runs
# it); with --check (a test) it changes nothing and reports each stale fact
# as FILE:LINE, the way a failed assertion of the test programs reads.
# Usage: scripts/doc-facts.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = "--check" ] && check=1

# The entries of the two lists of faults, one line each.
read -r windows_faults dylib_faults < <(awk '
  /^mutations=\(/ { list = "windows"; next }
  /^dylib_mutations=\(/ { list = "dylib"; next }
  /^\)/ { list = "" }
  list != "" && /^  \x27/ { count[list]++ }
  END { print count["windows"] + 0, count["dylib"] + 0 }' scripts/mutation-check.sh)
faults=$((windows_faults + dylib_faults))
sentence="The script holds $faults faults: $windows_faults in the windows flavour's build, $dylib_faults built into \`Kestrove.dylib\`."

doc=docs/reliability.md
begin='<!-- fault count: scripts/doc-facts.sh -->'
end='<!-- fault count end -->'
stale=0
report() {
  echo "$1: Failure"
  echo "  $2"
  stale=$((stale + 1))
}
line=$(grep -nxF -- "$begin" "$doc" | cut -d: -f1)
if [ -z "$line" ] || [ "$(sed -n "$((line + 2))p" "$doc")" != "$end" ]; then
  report "$doc:1" "the lines '$begin', the count and '$end' are missing"
elif [ "$(sed -n "$((line + 1))p" "$doc")" != "$sentence" ]; then
  if [ "$check" -eq 1 ]; then
    report "$doc:$((line + 1))" "the fault count is stale; 'bash scripts/update-expected.sh' rewrites it as: $sentence"
  else
    awk -v at="$((line + 1))" -v text="$sentence" 'NR == at { print text; next } { print }' "$doc" >"$doc.new"
    mv "$doc.new" "$doc"
    echo "   $doc: $sentence"
  fi
fi

# Files named in backquotes: a path from the repository's root, without
# wildcards or placeholders.
for text in README.md docs/INSTALL.txt.in docs/*.md $(git ls-files "*/README.md"); do
  while IFS=: read -r at name; do
    [ -e "$name" ] || report "$text:$at" "names \`$name\`, which does not exist"
  done < <(grep -noE '`(source|host|hostsim|tests|scripts|docs|res|examples|fuzz|bench|cmake|tools)/[A-Za-z0-9_./-]*[A-Za-z0-9]`' "$text" |
    tr -d '`')
done
[ "$stale" -eq 0 ]
