#!/usr/bin/env python3
"""Damaged copies of the built Kestrove.dylib, each loaded and used by a full
script in the macOS-flavour host with the build's recorded cdhash asked for;
prints how many were refused with a message, ran, crashed or hung.

The damage: one to three bits flipped anywhere in the file, the file cut
short, or a segment moved (its address or file offset by whole pages); a
quarter of each kind is then signed again (every page hashed into the
CodeDirectory), as an attacker with the build's tools would.
Run by scripts/damaged-dylib.sh, which builds what it needs first."""
import argparse
import collections
import hashlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SEGMENT_64 = 0x19
CODE_SIGNATURE = 0x1D


def load_commands(data):
    count = struct.unpack_from("<I", data, 16)[0]
    at = 32
    for _ in range(count):
        command, size = struct.unpack_from("<II", data, at)
        yield at, command
        at += size


def sign_again(data):
    """Hashes every page up to the signature into its CodeDirectory; leaves
    the copy as it is when it has no signature that can be found."""
    try:
        for at, command in load_commands(data):
            if command == CODE_SIGNATURE:
                offset = struct.unpack_from("<I", data, at + 8)[0]
                directory = offset + struct.unpack_from(">I", data, offset + 16)[0]
                hashes = directory + struct.unpack_from(">I", data, directory + 16)[0]
                slots, limit = struct.unpack_from(">II", data, directory + 28)
                if limit > len(data) or hashes + 32 * slots > len(data):
                    return
                for page in range(slots):
                    chunk = bytes(data[page * 4096:min((page + 1) * 4096, limit)])
                    data[hashes + 32 * page:hashes + 32 * page + 32] = hashlib.sha256(chunk).digest()
                return
    except (struct.error, ValueError):
        pass


def damaged(built, rng):
    data = bytearray(built)
    kind = rng.choice(["bit flip", "truncation", "moved segment"])
    if kind == "bit flip":
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
    elif kind == "truncation":
        del data[rng.randrange(len(data)):]
    else:
        segments = [at for at, command in load_commands(data) if command == SEGMENT_64]
        at = rng.choice(segments)
        field = rng.choice([24, 40])  # vmaddr or fileoff
        value = struct.unpack_from("<Q", data, at + field)[0]
        value = (value + 4096 * rng.choice([-2, -1, 1, 2, 16])) % (1 << 64)
        struct.pack_into("<Q", data, at + field, value)
    signed_again = rng.random() < 0.25
    if signed_again:
        sign_again(data)
    return kind + (", signed again" if signed_again else ""), bytes(data)


def run(host, script, library, folder, seconds):
    try:
        done = subprocess.run([host, "-"], input=script.replace("LIBRARY", library), cwd=folder,
                              capture_output=True, text=True, errors="replace", timeout=seconds)
    except subprocess.TimeoutExpired:
        return "hung (killed after %d s)" % seconds, ""
    if done.returncode == 0:
        return "loaded and ran", ""
    if done.returncode == 3 or done.returncode < 0:
        return "crashed", done.stderr.strip().splitlines()[-1:] or ["signal %d" % -done.returncode]
    if done.returncode == 1 and "cannot load " + library in done.stderr:
        return "refused with a message", done.stderr
    return "other (exit %d)" % done.returncode, done.stderr.strip()[-300:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--copies", type=int, default=20000)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seed", type=int, default=20270104)
    parser.add_argument("--timeout", type=int, default=10)
    parser.add_argument("--host", default="build/macos/hostsim/kestrove-host")
    parser.add_argument("--library", default="build/deliverable-macos/Kestrove/Kestrove.dylib")
    parser.add_argument("--cdhash", default="build/deliverable-macos/Kestrove.dylib.cdhash")
    parser.add_argument("--script", default="examples/demo.kscript")
    arguments = parser.parse_args()

    built = open(arguments.library, "rb").read()
    with open(arguments.script) as file:
        lines = file.read().splitlines()
    # The demo's own script, with the copy launched and the recorded cdhash asked for first.
    script = "cdhash %s\n" % os.path.abspath(arguments.cdhash) + "\n".join(
        "launch LIBRARY" if line.split("#")[0].strip() == "launch" else line for line in lines) + "\n"
    host = os.path.abspath(arguments.host)
    work = tempfile.mkdtemp(prefix="damaged-dylib-")
    # The copies share the built library's description, as copies beside it would.
    shutil.copytree(os.path.join(os.path.dirname(arguments.library), "res"), os.path.join(work, "res"))

    # The built library itself first: it must run clean.
    outcome, detail = run(host, script, os.path.abspath(arguments.library), work, arguments.timeout)
    if outcome != "loaded and ran":
        sys.exit("the built library does not run the script: %s %s" % (outcome, detail))

    def one(index):
        # Damage that undoes itself (a page hash flipped and signed again, say) is drawn again.
        attempt = 0
        data = built
        while data == built:
            kind, data = damaged(built, random.Random("%d-%d-%d" % (arguments.seed, index, attempt)))
            attempt += 1
        library = os.path.join(work, "copy-%05d.dylib" % index)
        folder = os.path.join(work, "run-%05d" % index)
        os.mkdir(folder)
        with open(library, "wb") as file:
            file.write(data)
        outcome, detail = run(host, script, library, folder, arguments.timeout)
        shutil.rmtree(folder)
        if outcome == "refused with a message":
            os.remove(library)
        return kind, outcome, detail, library

    seeds = list(range(arguments.copies))
    outcomes = ["refused with a message", "loaded and ran", "crashed", "hung (killed after %d s)" % arguments.timeout]
    counts = collections.Counter({outcome: 0 for outcome in outcomes})
    by_kind = collections.Counter()
    reasons = collections.Counter()
    examples = {}
    with ThreadPoolExecutor(arguments.jobs) as pool:
        for kind, outcome, detail, library in pool.map(one, seeds):
            counts[outcome] += 1
            by_kind[(kind, outcome)] += 1
            if outcome == "refused with a message":
                # The reason without its numbers, so that alike refusals count together.
                reason = detail.strip().split(library + ": ")[-1]
                reasons[re.sub(r"0x[0-9a-f]+|\b[0-9]+\b|[0-9a-f]{64}", "N", reason)[:90]] += 1
            else:
                examples.setdefault(outcome, (library, detail))
    print("%d damaged copies of %s (seed %d), each loaded by the script %s with cdhash %s:" %
          (arguments.copies, arguments.library, arguments.seed, arguments.script, arguments.cdhash))
    for outcome, count in counts.items():
        print("  %-28s %6d" % (outcome, count))
    print("by damage:")
    for (kind, outcome), count in sorted(by_kind.items()):
        print("  %-28s %-28s %6d" % (kind, outcome, count))
    print("the most common refusals:")
    for reason, count in reasons.most_common(8):
        print("  %6d  %s" % (count, reason))
    for outcome, (library, detail) in examples.items():
        print("e.g. %s: %s %s" % (outcome, library, detail))
    if not examples:
        shutil.rmtree(work)
    else:
        print("the copies that were not refused are kept in " + work)
    sys.exit(0 if not examples else 1)


if __name__ == "__main__":
    main()
