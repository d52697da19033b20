#!/usr/bin/env python3
"""Turns the lines of bench_windows.exe (one DLL under Wine) into a table.

Usage: bench_windows_ratios.py TARGET LINES  (prints Markdown)
Each line: "<entry point or baseline/<empty call>>\t<median ns>\t<its baseline>".
"""
import re
import sys

TARGET = 1.3
ENTRY = re.compile(r"^(?P<family>c|std)?(?P<stem>[a-z]+)\((?P<args>[^)]*)\)$")


def main():
    target_name, path = sys.argv[1], sys.argv[2]
    medians, baselines = {}, {}
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 2:
                continue
            medians[fields[0]] = float(fields[1])
            if len(fields) > 2 and fields[2]:
                baselines[fields[0]] = fields[2]
    rows = {}
    for name, baseline in baselines.items():
        m = ENTRY.match(name)
        if not m:
            continue
        ratio = medians[name] / medians[baseline]
        key = (m["stem"], m["args"])
        rows.setdefault(key, []).append((name, medians[name], baseline, ratio))
    out = [f"**{target_name} under Wine: worst of the family ÷ an empty exported call of the "
           f"same convention and signature, target ≤ {TARGET}**", "",
           "| Entry points | median ns | empty call ns | ratio | met |", "|---|---|---|---|---|"]
    missed = []
    for (stem, args), members in sorted(rows.items()):
        names = " ".join(sorted(n.split("(")[0] for n, _, _, _ in members))
        low = min(ns for _, ns, _, _ in members)
        high = max(ns for _, ns, _, _ in members)
        worst = max(members, key=lambda r: r[3])
        met = worst[3] <= TARGET
        if not met:
            missed.append(f"{worst[0]} {worst[3]:.2f}x")
        empty = medians[worst[2]]
        out.append(f"| {names} ({args}) | {low:.1f}–{high:.1f} | {empty:.1f} | {worst[3]:.2f} | "
                   f"{'yes' if met else '**no**'} |")
    out.append("")
    out.append(f"Targets missed: {'; '.join(missed)}." if missed else "Every target met.")
    print("\n".join(out))


if __name__ == "__main__":
    main()
