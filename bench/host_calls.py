#!/usr/bin/env python3
"""What one evaluation pays at each host call, from callgrind's counts.

  host_calls.py STEPS NAME FILE [NAME FILE]...

FILE is a callgrind output of STEPS evaluations of the plug-in NAME. For each
entry of the host's tables that the plug-in calls (the functions of
hostsim/abi/), prints how often one evaluation calls it and what it costs
there, the host's work included, for each plug-in side by side.
"""
import re
import subprocess
import sys

# "  6,360,000 ( 6.60%)  < ???:ReadFrameRate(HostNode*, ...) (20,000x) [lib]"
CALLER = re.compile(r"^\s*([\d,]+) \([ \d.]+%\)  < (.*) \(([\d,]+)x\)")
CALLEE = re.compile(r"^\s*([\d,]+) \([ \d.]+%\)  \*  (.*)$")
ENTRY = re.compile(r"/hostsim/abi/[a-z_]+\.cpp:hostsim::\(anonymous namespace\)::(\w+)\(")


def host_calls(path):
    """{entry: (calls, instructions)} over the calls made by the plug-in."""
    run = subprocess.run(["callgrind_annotate", "--auto=no", "--inclusive=yes", "--tree=caller", path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("callgrind_annotate %s: %s" % (path, run.stderr.strip()))
    text = run.stdout
    calls = {}
    callers = []
    for line in text.splitlines():
        caller = CALLER.match(line)
        if caller:
            callers.append((int(caller[1].replace(",", "")), caller[2], int(caller[3].replace(",", ""))))
            continue
        callee = CALLEE.match(line)
        if callee:
            entry = ENTRY.search(callee[2])
            if entry:
                for cost, name, count in callers:
                    # The host's own calls of its entries are its business.
                    if "hostsim" in name:
                        continue
                    was = calls.get(entry[1], (0, 0))
                    calls[entry[1]] = (was[0] + count, was[1] + cost)
        callers = []
    return calls


def main(argv):
    if len(argv) < 4 or len(argv) % 2 != 0:
        sys.exit(__doc__)
    steps = int(argv[1])
    runs = [(argv[i], host_calls(argv[i + 1])) for i in range(2, len(argv), 2)]
    entries = sorted({entry for _, calls in runs for entry in calls},
                     key=lambda e: -max(calls.get(e, (0, 0))[1] for _, calls in runs))
    header = "  %-26s" % "host call" + "".join("  %-30s" % ("%s: calls, per call, total" % name)
                                              for name, _ in runs)
    print(header)
    totals = [0] * len(runs)
    for entry in entries:
        cells = []
        for index, (_, calls) in enumerate(runs):
            count, cost = calls.get(entry, (0, 0))
            totals[index] += cost
            cells.append("%5.2f %8s %8d" % (count / steps, "%d" % (cost / count) if count else "-", cost / steps)
                         if count else "%5s %8s %8s" % ("-", "-", "-"))
        print("  %-26s" % entry + "".join("  %-30s" % cell for cell in cells))
    print("  %-26s" % "all host calls" + "".join("  %-30s" % ("%5s %8s %8d" % ("", "", total / steps))
                                                 for total in totals))


if __name__ == "__main__":
    main(sys.argv)
