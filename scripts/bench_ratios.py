#!/usr/bin/env python3
"""Turns the benchmark JSON of one run into the table of ratios of medians.

Usage: bench_ratios.py results.json  (prints Markdown)
"""
import json
import re
import subprocess
import sys

NAME = re.compile(r"^entry/(?P<op>[a-z]+)/(?P<entry>[a-z]+)\((?P<args>[^)]*)\)$")


def machine():
    try:
        text = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "unknown machine"
    fields = dict(line.split(":", 1) for line in text.splitlines() if ":" in line)
    model = fields.get("Model name", "unknown CPU").strip()
    cpus = fields.get("CPU(s)", "?").strip()
    threads = fields.get("Thread(s) per core", "1").strip()
    return f"{model}, {cpus} logical CPUs ({threads} thread(s) per core)"


def load(path):
    with open(path) as f:
        data = json.load(f)
    medians = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        medians[b["run_name"]] = (b["real_time"] * scale, b.get("allocs_per_call", 0.0))
    return data, medians


def main():
    data, medians = load(sys.argv[1])
    entries = {}  # (op, args) -> [(entry, ns, allocs)]
    for name, (ns, allocs) in medians.items():
        m = NAME.match(name)
        if m:
            entries.setdefault((m["op"], m["args"]), []).append((m["entry"], ns, allocs))

    def base(name):
        return medians[name][0]

    empty = base("baseline/empty_call(1)")
    out = []
    ctx = data.get("context", {})
    repetitions = max((b.get("repetitions", 1) for b in data["benchmarks"]), default=1)
    out.append("## Entry points against their baselines")
    out.append("")
    out.append(f"Machine: {machine()}; {ctx.get('date', '')}. Ratios of medians of "
               f"{repetitions} repetitions in one run; every call through a pointer from the "
               f"loaded library.")
    out.append("")
    out.append("| Baseline | median ns |")
    out.append("|---|---|")
    for name in ("baseline/empty_call(1)", "baseline/clock_gettime(CLOCK_BOOTTIME)",
                 "baseline/localtime(time())", "baseline/localtime_r(time())"):
        out.append(f"| `{name[len('baseline/'):]}` | {base(name):.1f} |")
    out.append("")

    missed = []

    def rows(title, header, items):
        out.append(f"**{title}**")
        out.append("")
        out.append(header)
        out.append("|" + "|".join("---" for _ in header.strip("|").split("|")) + "|")
        out.extend(items)
        out.append("")

    def family(op, args):
        members = entries.get((op, args), [])
        names = " ".join(sorted(e for e, _, _ in members))
        times = [ns for _, ns, _ in members]
        return members, names, min(times), max(times)

    # 1. No platform service: within 3x the empty call.
    items = []
    for op, args in [("eb", "0"), ("ebdouble", "0.0"), ("sa", "1,5"), ("rsa", "0"), ("rsad", "0"),
                     ("rsadouble", "0.0"), ("nea", "1"), ("nead", "1"), ("neadouble", "1.0"),
                     ("neb", "1"), ("nebdouble", "1.0"), ("nsa", "1"), ("nsad", "1"),
                     ("nsadouble", "1.0"), ("nsb", "1"), ("nsbdouble", "1.0")]:
        _, names, lo, hi = family(op, args)
        ratio = hi / empty
        ok = ratio <= 3.0
        if not ok:
            missed.append(f"{op}({args}) {ratio:.2f}x empty call")
        items.append(f"| {names} ({args}) | {lo:.1f}–{hi:.1f} | {ratio:.2f} | {'yes' if ok else '**no**'} |")
    rows("No platform service: worst of the family ÷ empty call, target ≤ 3",
         "| Entry points | median ns | ratio | met |", items)

    # 2. The clocks: the uptime against the clock read directly (≤ 1.3), the
    # wall clock against localtime_r, which reads the zone once per process
    # (≤ 1.5; the channels still see a change of zone within 10 ms).
    items = []
    for op, args, ref, label, target in [
            ("ea", "1", "baseline/clock_gettime(CLOCK_BOOTTIME)", "clock_gettime", 1.3),
            ("ea", "0", "baseline/localtime_r(time())", "localtime_r", 1.5),
            ("ea", "2", "baseline/localtime_r(time())", "localtime_r", 1.5),
            ("ead", "0", "baseline/localtime_r(time())", "localtime_r", 1.5),
            ("ead", "2", "baseline/localtime_r(time())", "localtime_r", 1.5)]:
        _, names, lo, hi = family(op, args)
        ratio = hi / base(ref)
        ok = ratio <= target
        if not ok:
            missed.append(f"{op}({args}) {ratio:.2f}x {label}")
        items.append(f"| {names} ({args}) | {lo:.1f}–{hi:.1f} | {label} | {target} | {ratio:.2f} | {'yes' if ok else '**no**'} |")
    rows("Clock channels: worst of the family ÷ the clock read the usual way",
         "| Entry points | median ns | baseline | target | ratio | met |", items)

    # 3. Text forms: the number forms against the same conversions done with
    # charconv, the name forms against from_chars of the channel text and the
    # name call with an int channel that answers from the same list.
    def text_rows(forms, baseline, label):
        items = []
        for op, args in forms:
            _, names, lo, hi = family(op, args)
            reference = base(f"baseline/{baseline}/{op}")
            libc = base(f"baseline/strtod_snprintf/{op}")
            ratio = hi / reference
            speedup = libc / hi
            ok = ratio <= 1.5 and speedup >= 3.0
            if not ok:
                missed.append(f"{op}({args}) {ratio:.2f}x {label}, {speedup:.2f}x faster than strtod+snprintf")
            items.append(f"| {names} ({args}) | {lo:.1f}–{hi:.1f} | {reference:.1f} | {ratio:.2f} | {libc:.1f} | "
                         f"{speedup:.2f} | {'yes' if ok else '**no**'} |")
        return items

    rows("Text forms: worst of the pair ÷ from_chars + to_chars of the same numbers (target ≤ 1.5), "
         "and strtod + snprintf ÷ the pair (target ≥ 3)",
         "| Entry points | median ns | charconv ns | ratio | strtod+snprintf ns | times faster | met |",
         text_rows([("eadstr", "3"), ("ebstr", "0"), ("sadstr", "1,0.1")], "charconv", "charconv"))
    rows("Name text forms: worst of the pair ÷ from_chars of the channel text + the name call with "
         "an int channel of the same list (nead, neb, nsad, nsb) on that channel (target ≤ 1.5), and "
         "strtod + snprintf ÷ the pair (target ≥ 3)",
         "| Entry points | median ns | from_chars + int-channel call ns | ratio | strtod+snprintf ns | "
         "times faster | met |",
         text_rows([("neadstr", "1"), ("nebstr", "1"), ("nsadstr", "1"), ("nsbstr", "1")],
                   "from_chars_int_channel", "from_chars + int-channel call"))

    # 4. The binary-output set with no CD drive.
    items = []
    for op, args in [("sb", "0,0"), ("sbdouble", "0.0,0.0"), ("sbstr", "0,0"), ("sad", "0,0.0")]:
        _, names, lo, hi = family(op, args)
        items.append(f"| {names} ({args}) | {lo:.1f}–{hi:.1f} | {hi / empty:.0f} |")
    rows("Binary-output set on channel 0 (two scans of the CD drives and a door command), "
         "no CD drive: cost", "| Entry points | median ns | ÷ empty call |", items)

    # 5. Everything else, for the record.
    shown = {("eb", "0"), ("ebdouble", "0.0"), ("sa", "1,5"), ("rsa", "0"), ("rsad", "0"),
             ("rsadouble", "0.0"), ("ea", "1"), ("ea", "2"), ("ead", "2"), ("eadstr", "3"),
             ("ebstr", "0"), ("sadstr", "1,0.1"), ("sb", "0,0"), ("sbdouble", "0.0,0.0"),
             ("sbstr", "0,0"), ("sad", "0,0.0")}
    shown |= {(op, a) for op, a in entries if op.startswith("n")}
    items = []
    for key in sorted(entries):
        if key in shown:
            continue
        _, names, lo, hi = family(*key)
        items.append(f"| {names} ({key[1]}) | {lo:.1f}–{hi:.1f} | {hi / empty:.2f} |")
    rows("Other entry points (no target)", "| Entry points | median ns | ÷ empty call |", items)

    # 6. Tracing: what a traced call adds to the driver's call (target: at
    # most 150 ns), beside the two costs it can be told against: the
    # formatting of its line (a double's no dearer than twice another call's)
    # and one write of the line, which the tracer no longer makes.
    items = []
    keys = sorted({n.split("/", 2)[2] for n in medians if n.startswith("tracer/direct/")})
    formats = {k: base("tracer/format/" + k) for k in keys}
    other_formats = [f for k, f in formats.items() if "double" not in k]
    cheapest_other = min(other_formats) if other_formats else None
    for key in keys:
        direct, traced = base("tracer/direct/" + key), base("tracer/traced/" + key)
        write, fmt = base("tracer/write/" + key), formats[key]
        added = traced - direct
        ok = added <= 150.0
        if not ok:
            missed.append(f"traced {key} {added:.0f} ns over the direct call")
        format_ok = True
        if "double" in key and cheapest_other:
            format_ok = fmt <= 2.0 * cheapest_other
            if not format_ok:
                missed.append(f"{key}'s formatting {fmt / cheapest_other:.2f}x another call's")
        items.append(f"| {key} | {direct:.1f} | {traced:.1f} | {added:.1f} | {fmt:.1f} | "
                     f"{write:.1f} | {'yes' if ok and format_ok else '**no**'} |")
    if items:
        rows("Tracing: traced call − direct call, target ≤ 150 ns (a double's formatting at most "
             "twice another call's)",
             "| Call | direct ns | traced ns | traced − direct ns | format ns | write ns | met |",
             items)

    # 7. Allocations.
    allocating = sorted((f"{e}({a})", n) for (op, a), ms in entries.items() for e, _, n in ms if n > 0)
    worst = max((n for ms in entries.values() for _, _, n in ms), default=0.0)
    out.append(f"**Heap allocations per call after the first call** (replaced malloc, whole process): "
               f"at most {worst:g} over all {sum(len(v) for v in entries.values())} measured calls"
               + ("." if not allocating else ": " + ", ".join(f"{n} {c:g}" for n, c in allocating) + "."))
    if worst > 0:
        missed.append("heap allocation per call: " + ", ".join(n for n, _ in allocating))
    out.append("")
    out.append("Targets missed: " + ("none." if not missed else "; ".join(missed) + "."))
    print("\n".join(out))


if __name__ == "__main__":
    main()
