#!/usr/bin/env bash
# Writes the figure tables of docs/performance.md from the output of a run of
# scripts/benchmark.sh, which keeps its output in build/logs/benchmark.txt.
# So every figure there is one a run printed. Each table sits between
# "<!-- benchmark: NAME -->" and "<!-- benchmark end -->"; the text around
# them is the developer's.
# Usage: scripts/performance-figures.sh [OUTPUT]   (default build/logs/benchmark.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-build/logs/benchmark.txt}"
[ -f "$output" ] || { echo "$0: $output: no benchmark output (run scripts/benchmark.sh)" >&2; exit 2; }
python3 - docs/performance.md "$output" <<'EOF'
import re
import sys

doc_path, output_path = sys.argv[1], sys.argv[2]
text = open(output_path).read()
lines = text.splitlines()
BLOCK = re.compile(r"(<!-- benchmark: ([a-z-]+) -->\n)(.*?)(<!-- benchmark end -->)", re.S)


def number(value):
    return f"{value:,}"


def section(title, start=0):
    """The lines after the first line from start that begins with title, up to a blank line."""
    for index in range(start, len(lines)):
        if lines[index].startswith(title):
            body = []
            for line in lines[index + 1:]:
                if not line.strip():
                    break
                body.append(line)
            return body
    sys.exit(f"{output_path}: no section '{title}'")


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(out) + "\n"


def median(run):
    """The median time of a benchmark run, as printed: '427 ns'."""
    for line in lines:
        fields = line.split()
        if fields and fields[0] == run + "_median":
            return f"{fields[1]} {fields[2]}"
    sys.exit(f"{output_path}: no median of {run}")


callgrind = next(i for i, line in enumerate(lines) if line.startswith("== instruction counts"))


def playback_instructions():
    rows = []
    for line in section("Instructions per evaluation", callgrind)[1:]:
        listed, order, tag, tracks, floor, by_tracks, by_floor = line.split()
        rows.append([number(int(listed)), "sequential" if order == "forward" else "random",
                     number(int(tag)), number(int(tracks)), number(int(floor)), by_tracks, by_floor])
    return table(["Listed frames", "Order", "Tag", "Baked tracks", "Floor", "Tag / tracks", "Tag / floor"], rows)


def host_calls():
    rows = []
    body = section("What one evaluation pays at each host call", callgrind)
    for line in body[1:]:
        name, rest = line.split(None, 1) if not line.strip().startswith("all host calls") else ("all host calls", line.split("calls", 1)[1])
        cells = rest.split()
        if name == "all host calls":
            rows.append(["**all host calls**", "", "", f"**{number(int(cells[0]))}**", "", "", f"**{number(int(cells[1]))}**"])
            continue
        row = [f"`{name}`"]
        for offset in (0, 3):
            calls, per_call, total = cells[offset:offset + 3]
            row += [calls, number(int(per_call)) if per_call != "-" else "-", number(int(total)) if total != "-" else "-"]
        rows.append(row)
    return table(["Host call", "Tag: calls", "per call", "per evaluation", "Floor: calls", "per call",
                  "per evaluation"], rows)


def object_instructions():
    rows = []
    for line in section("Instructions per object and evaluation", callgrind)[1:]:
        objects, listed, delayed, opposite, floor, r1, r2, r3 = line.split()
        rows.append([number(int(objects)), number(int(listed)), number(int(delayed)), number(int(opposite)),
                     number(int(floor)), r1, r2, r3])
    return table(["Objects", "Listed, delay 0", "Listed, delay 1", "Opposite", "Floor", "Delay 0 / floor",
                  "Delay 1 / floor", "Opposite / floor"], rows)


def object_time():
    found = {}
    for line in section("Time per object and evaluation"):
        match = re.match(r"\s*(\d+) objects, (.*?)\s*: +([\d.]+) ns per object \(([\d.]+)\.\.([\d.]+)\)", line)
        found[(match[2], int(match[1]))] = f"{match[3]} ns ({match[4]}..{match[5]})"
    kinds = ["listed, delay 0", "listed, delay 1", "opposite"]
    rows = [[number(objects)] + [found.get((kind, objects), "") for kind in kinds] for objects in (10, 1000, 10000)]
    return table(["Objects", "Listed, delay 0", "Listed, delay 1", "Opposite"], rows)


def pieces():
    instructions = {}
    for line in section("A scene of", callgrind):
        what, count = line.rsplit(None, 1)
        instructions[what.strip()] = number(int(count))
    times = {}
    for line in section("5,000 pieces appearing one by one"):
        match = re.match(r"\s*(one evaluation|one bake)\s+([\d.]+) ms \(([\d.]+)\.\.([\d.]+)\)", line)
        times[match[1]] = f"{match[2]} ms ({match[3]}..{match[4]})"
    return table(["5,000 pieces, Delay per object 1", "Instructions", "Time"],
                 [["one evaluation", instructions["instructions per evaluation"], times["one evaluation"]],
                  ["one bake, the pieces too", instructions["instructions per bake (every piece too)"],
                   times["one bake"]]])


def panel_bake():
    rows = []
    for line in section("Instructions per panel build and per bake", callgrind)[1:]:
        listed, panel, bake = line.split()
        rows.append([number(int(listed)), number(int(panel)), number(int(bake))])
    return table(["Listed frames", "Attribute panel build", "Bake"], rows)


def goals_from(body):
    rows = []
    for line in body:
        match = re.match(r"\s*(.*?)\s{2,}([\d.]+)(x| s)?\s.*?goal (<=|<) ([\d.]+)x?( s)?: (met|missed)", line)
        if not match:
            match = re.match(r"\s*(.*?)\s+([\d.]+)(x| s)? +\(goal (<=|<) ([\d.]+)(x| s)?: (met|missed)\)", line)
        unit = "s" if (match[3] or "").strip() == "s" or (match[6] or "").strip() == "s" else "x"
        rows.append([match[1], f"{match[2]}{' s' if unit == 's' else 'x'}",
                     f"{match[4]} {match[5]}{' s' if unit == 's' else 'x'}", match[7]])
    return rows


def instruction_goals():
    return table(["Goal (instructions)", "Measured", "Goal", ""], goals_from(section("Goals:", callgrind)))


def time_goals():
    rows = []
    start = 0
    while True:
        try:
            index = next(i for i in range(start, callgrind) if lines[i].startswith("Goals (median"))
        except StopIteration:
            break
        rows += goals_from(section("Goals (median", index))
        start = index + 1
    return table(["Goal (time)", "Measured", "Goal", ""], rows)


def playback_time():
    ratios = {}
    for line in section("Tag / baked tracks, the same playback side by side"):
        match = re.match(r"\s*(sequential|random)\s+(\d+) listed frames: tag / tracks ([\d.]+) \(([\d.]+)\.\.([\d.]+)", line)
        ratios[(match[1], match[2])] = f"{match[3]} ({match[4]}..{match[5]})"
    rows = []
    for random in ("0", "1"):
        order = "sequential" if random == "0" else "random"
        for listed in ("10", "1000", "100000", "1000000"):
            arguments = f"/listed:{listed}/random:{random}"
            rows.append([number(int(listed)), order, median("TagPlayback" + arguments),
                         median("TracksPlayback" + arguments), ratios[(order, listed)]])
    return table(["Listed frames", "Order", "Tag", "Baked tracks", "Tag / tracks (paired)"], rows)


def other_time():
    per_object = {}
    for line in section("Include-list step per object"):
        match = re.match(r"\s*(\d+) objects, (unchanged list|one edit a frame)\s*: +([\d.]+) ns per object", line)
        per_object[(match[1], match[2])] = match[3]
    rows = [["evaluation with include list, unchanged", "0 objects", median("IncludeList/objects:0/edit:0")]]
    for edit, label in (("0", "unchanged list"), ("1", "one edit a frame")):
        for objects in ("10", "1000"):
            name = "evaluation with include list, one edit a frame" if (edit, objects) == ("1", "10") else ""
            rows.append([name, f"{number(int(objects))} objects",
                         f"{median(f'IncludeList/objects:{objects}/edit:{edit}')} "
                         f"({per_object[(objects, label)]} ns per object)"])
    for random, label in (("0", "ascending"), ("1", "random order")):
        rows.append([f"adding frames through the button, {label}", "10,000 / 100,000",
                     f"{median(f'AddFrames/frames:10000/random:{random}')} / {median(f'AddFrames/frames:100000/random:{random}')}"])
    rows.append(["attribute panel build", "10,000 listed frames", median("PanelBuild/listed:10000")])
    rows.append(["bake", "10,000 listed frames", median("Bake/listed:10000")])
    return table(["Figure", "Size", "Time"], rows)


def machine():
    match = re.search(r"== benchmark \(.*?, (\d+) cores\)", text)
    return f"Measured with {match[1]} cores, windows flavour (`bash scripts/benchmark.sh`).\n"


tables = {
    "machine": machine,
    "playback-instructions": playback_instructions,
    "host-calls": host_calls,
    "object-instructions": object_instructions,
    "object-time": object_time,
    "pieces": pieces,
    "panel-bake": panel_bake,
    "playback-time": playback_time,
    "other-time": other_time,
    "instruction-goals": instruction_goals,
    "time-goals": time_goals,
}
doc = open(doc_path).read()
seen = set()


def fill(match):
    name = match[2]
    if name not in tables:
        sys.exit(f"{doc_path}: no table named {name}")
    seen.add(name)
    return match[1] + tables[name]() + match[4]


doc = BLOCK.sub(fill, doc)
missing = set(tables) - seen
if missing:
    sys.exit(f"{doc_path}: no place for the tables {', '.join(sorted(missing))}")
open(doc_path, "w").write(doc)
print(f"{doc_path}: {len(seen)} tables written from {output_path}")
EOF
