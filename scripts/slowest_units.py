#!/usr/bin/env python3
"""Prints the slowest steps of the last build from ninja's log, and the totals.

    scripts/slowest_units.py [BUILD_DIR] [-n COUNT] [--by-target]

A step is one compile or link; its time is what ninja saw, so steps that ran side by side share the cores. Ninja's
clock restarts with every run, so the wall time means something only after a cold build.
With --by-target the times are also summed per target (kest_engine, test_app_ui, ...).
"""
import argparse
import collections
import os
import re
import sys


def read_log(path):
    """The newest entry of each step from .ninja_log (a rebuilt output appears again further down)."""
    steps = {}
    seen = {}
    with open(path, encoding="utf-8") as f:
        header = f.readline()
        if not header.startswith("# ninja log"):
            sys.exit(f"{path}: not a ninja log")
        for n, line in enumerate(f, start=2):
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5:
                sys.exit(f"{path}:{n}: expected 5 tab-separated fields")
            start, end, output = int(parts[0]), int(parts[1]), parts[3]
            # A step with several outputs (moc's) has one line per output: keep the first one's name.
            key = (start, end, parts[4])
            if key in seen and seen[key] in steps:
                continue
            seen[key] = output
            steps[output] = (start, end)
    return steps


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if m:
        return m.group(1)
    return os.path.basename(output)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("-n", type=int, default=20)
    ap.add_argument("--by-target", action="store_true")
    a = ap.parse_args()
    steps = read_log(os.path.join(a.build, ".ninja_log"))
    if not steps:
        sys.exit("no steps in the log")
    durations = [(end - start, out) for out, (start, end) in steps.items()]
    durations.sort(reverse=True)
    total = sum(d for d, _ in durations)
    span = max(e for _, e in steps.values()) - min(s for s, _ in steps.values())
    links = [(d, o) for d, o in durations if not o.endswith(".o")]
    print(f"{'seconds':>8}  step")
    for d, out in durations[: a.n]:
        print(f"{d / 1000:8.1f}  {out}")
    print(f"steps {len(durations)}, summed {total / 1000:.0f} s, wall {span / 1000:.0f} s, "
          f"compiles {sum(d for d, o in durations if o.endswith('.o')) / 1000:.0f} s, "
          f"other steps (links, moc, precompiled headers) {sum(d for d, _ in links) / 1000:.0f} s")
    if a.by_target:
        per = collections.Counter()
        for d, out in durations:
            per[target_of(out)] += d
        print(f"\n{'seconds':>8}  target")
        for t, d in per.most_common(a.n):
            print(f"{d / 1000:8.1f}  {t}")


if __name__ == "__main__":
    main()
