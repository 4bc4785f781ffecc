#!/usr/bin/env bash
# Writes the step tables of test-command runs into docs/suites.md, and the
# README's sentence on how long the command takes, from the records that
# scripts/test.sh leaves in build/logs/test-steps.tsv. So the figures quoted
# are always those of a run that was made, with the facts of that run.
# Usage: scripts/ci-figures.sh RECORD...   (one record per run, e.g. a fresh
#        clone pinned to 2 cores and one on every core; each replaces the
#        table of its core count)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 RECORD... (build/logs/test-steps.tsv of each run)" >&2; exit 2; }
for record in "$@"; do
  [ -f "$record" ] || { echo "$0: $record: no such record" >&2; exit 2; }
done
python3 - docs/suites.md README.md "$@" <<'EOF'
import re
import sys

suites_path, readme_path, records = sys.argv[1], sys.argv[2], sys.argv[3:]
BEGIN, END = "<!-- step tables: scripts/ci-figures.sh writes from here -->", "<!-- step tables end -->"
SUMMARY_BEGIN, SUMMARY_END = "<!-- test command figures: scripts/ci-figures.sh -->", "<!-- test command figures end -->"


def minutes(ms):
    seconds = round(ms / 1000)
    return f"{seconds // 60} min {seconds % 60} s"


def read_record(path):
    facts, steps = {}, []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("# "):
            key, _, value = line[2:].partition(": ")
            facts[key] = value
        elif line:
            title, wall, cpu = line.split("\t")
            steps.append((title, int(wall), int(cpu)))
    for key in ("commit", "local changes", "cores", "machine cores", "cpus allowed", "started", "build trees new", "wall ms", "exit"):
        if key not in facts:
            sys.exit(f"{path}: not a record of scripts/test.sh (no '{key}' line)")
    return facts, steps


def command_of(facts):
    if facts["cores"] == facts["machine cores"]:
        return "bash .ci/run"
    return f"taskset -c {facts['cpus allowed']} bash .ci/run"


def where_of(facts):
    tree = "a fresh clone" if facts["build trees new"] == "yes" else "a tree with builds already in it"
    changes = " with local changes" if facts["local changes"] == "yes" else ""
    return f"{tree} of {facts['commit']}{changes}"


def table(facts, steps):
    cores = facts["cores"]
    outcome = "passed" if facts["exit"] == "0" else f"FAILED with exit {facts['exit']}"
    lines = [
        f"### {cores} cores",
        "",
        f"`{command_of(facts)}` in {where_of(facts)}, started {facts['started']}: "
        f"**{minutes(int(facts['wall ms']))}**, {outcome}.",
        "",
        "| Step | Time s | Processor s |" + (" 2 cores s (estimate) |" if cores != "2" else ""),
        "|---|---:|---:|" + ("---:|" if cores != "2" else ""),
    ]
    for title, wall, cpu in steps:
        row = f"| {title} | {wall / 1000:.1f} | {cpu / 1000:.1f} |"
        if cores != "2":
            row += f" {max(wall, cpu // 2) / 1000:.1f} |"
        lines.append(row)
    return cores, "\n".join(lines)


def replace_between(text, begin, end, body, path):
    if text.count(begin) != 1 or text.count(end) != 1:
        sys.exit(f"{path}: needs the lines '{begin}' and '{end}' once each")
    head, rest = text.split(begin)
    _, tail = rest.split(end)
    return head + begin + "\n" + body + "\n" + end + tail


suites = open(suites_path, encoding="utf-8").read()
kept = {}
if BEGIN in suites and END in suites:
    old = suites.split(BEGIN)[1].split(END)[0]
    for block in re.split(r"(?m)^(?=### \d+ cores$)", old):
        match = re.match(r"### (\d+) cores", block)
        if match:
            kept[match.group(1)] = block.strip()
runs = {}
for path in records:
    facts, steps = read_record(path)
    cores, text = table(facts, steps)
    kept[cores] = text
    runs[cores] = facts
body = "\n\n".join(kept[cores] for cores in sorted(kept, key=int))
open(suites_path, "w", encoding="utf-8").write(replace_between(suites, BEGIN, END, body, suites_path))

readme = open(readme_path, encoding="utf-8").read()
# The sentence names every table now in docs/suites.md, read back from it.
sentences = []
for cores in sorted(kept, key=int):
    first = kept[cores].split("\n")[2]
    match = re.match(r"`(.*)` in (.*), started (\S+): \*\*(.*)\*\*, (.*)\.$", first)
    command, where, started, took, outcome = match.groups()
    sentences.append(f"{where} on {cores} cores (`{command}`, {started[:10]}): {took}, {outcome}")
summary = ("Measured, each step's time in [docs/suites.md](docs/suites.md#the-test-commands-steps): "
           + "; ".join(sentences) + ".")
open(readme_path, "w", encoding="utf-8").write(
    replace_between(readme, SUMMARY_BEGIN, SUMMARY_END, summary, readme_path))
for cores in sorted(runs, key=int):
    print(f"docs/suites.md: the table of {cores} cores from {runs[cores]['commit']}")
EOF
