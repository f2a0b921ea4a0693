#!/usr/bin/env python3
"""The console run of the adaptive example, stage by stage, at several worker counts.

Runs `Varnoke8n -S -TM -T<w> adaptive_lshape.pde` in a scratch folder, `runs` times per
worker count, and reads the job's own clocks: the wall and CPU columns of the job log at each
state change (parse, grid, analysis, solve, plots and exports, close) and the debug file's
"Timing:" lines inside the solve (assembly, residual, linear solves, refinement). Prints per
stage the minimum and the median over the runs, the 1-minute load before each worker count,
and the speedup of each worker count over the first one. The worker counts take turns run by
run (1, 8, 1, 8, ...), so that a machine whose speed drifts, or whose cores differ in speed,
weighs on every count alike; the speedup is also given as the median of the run-by-run ratios.

Usage: bench/console/whole_run.py [--program build/src/console/Varnoke8n]
       [--script examples/adaptive_lshape.pde] [--workers 1,2,4,8] [--runs 3]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Job-log state lines and the stage that ends at each (wall and CPU since the previous one).
STATES = [("PDEParsed", "parse"), ("PDEGridded", "domain+grid"), ("PDEAnalyzed", "analysis"),
          ("PDESolved", "solve"), ("PDEEndStage", "plots+exports"), ("PDEClose", "close")]
# Debug-file lines summed over the run (wall only): the solve's parts.
PARTS = [("assembly", r"Timing: Stage Assembly ms=([\d.]+)"),
         ("residual", r"Timing: Stage Residual ms=([\d.]+)"),
         ("linear", r"Timing: Stage Linear Solve ms=([\d.]+)"),
         ("initial", r"Timing: Initial Values ms=([\d.]+)"),
         ("split check", r"Timing: Split_Check ms=([\d.]+)")]
# Refinement: the job log's "Timing: Refine ms=" line closes each regrid.
REFINE = r"Timing: Refine ms=(\d+)"
LOG_LINE = re.compile(r"^ \+\s*(\d+):(\d+)(?:\.(\d+))?\|\s*(\d+):(\d+)\.(\d+)\| (.*)$")


def to_ms(minutes, seconds, millis):
    return (int(minutes) * 60 + int(seconds)) * 1000 + int(millis or 0)


def one_run(program, script, workers):
    folder = tempfile.mkdtemp(prefix="varnoke-whole-run-")
    try:
        name = os.path.basename(script)
        shutil.copy(script, os.path.join(folder, name))
        start = time.monotonic()
        subprocess.run([program, "-S", "-TM", "-T%d" % workers, name], cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        process_ms = (time.monotonic() - start) * 1000.0
        stem = os.path.splitext(name)[0]
        out = os.path.join(folder, stem + "_output")
        log = open(os.path.join(out, stem + "_log.txt"), errors="replace").read()
        debug = open(os.path.join(out, stem + "_debug.txt"), errors="replace").read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    stamps = {}
    for line in log.splitlines():
        m = LOG_LINE.match(line)
        if m:
            stamps.setdefault(m.group(7).strip(), (to_ms(*m.group(1, 2, 3)), to_ms(*m.group(4, 5, 6))))
    result = {}
    previous = (0, 0)
    for state, stage in STATES:
        if state not in stamps:
            raise RuntimeError("no %s line in the job log" % state)
        wall, cpu = stamps[state]
        result[stage] = (wall - previous[0], cpu - previous[1])
        previous = (wall, cpu)
    result["total"] = previous
    result["process"] = (process_ms, None)
    for part, pattern in PARTS:
        result[part] = (sum(float(v) for v in re.findall(pattern, debug)), None)
    result["refine"] = (sum(int(v) for v in re.findall(REFINE, log)), None)
    grids = re.findall(r"GRID \d+ Nodes=(\d+) Cells=(\d+)", log)
    result["grid"] = grids[-1] if grids else ("?", "?")
    return result


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/src/console/Varnoke8n"))
    parser.add_argument("--script", default=os.path.join(ROOT, "examples/adaptive_lshape.pde"))
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    counts = [int(w) for w in args.workers.split(",")]
    stages = [s for _, s in STATES] + ["total", "process"] + [p for p, _ in PARTS] + ["refine"]
    table = {w: (load(), []) for w in counts}
    for _ in range(args.runs):
        for w in counts:
            table[w][1].append(one_run(args.program, args.script, w))
    for w in counts:
        nodes, cells = table[w][1][-1]["grid"]
        print("workers %d: load %.1f before the first run, last grid %s nodes %s cells"
              % (w, table[w][0], nodes, cells), flush=True)
    print()
    print("%-14s" % "stage ms" + "".join("  %8s:%-13s" % ("T%d" % w, "wall min/med") for w in counts)
          + "".join("  %8s:%-12s" % ("T%d" % w, "CPU min/med") for w in counts))
    for stage in stages:
        row = "%-14s" % stage
        for w in counts:
            walls = [r[stage][0] for r in table[w][1]]
            row += "  %10.0f / %-10.0f" % (min(walls), statistics.median(walls))
        for w in counts:
            cpus = [r[stage][1] for r in table[w][1] if r[stage][1] is not None]
            row += "  %9.0f / %-9.0f" % (min(cpus), statistics.median(cpus)) if cpus else " " * 23
        print(row)
    base = statistics.median([r["process"][0] for r in table[counts[0]][1]])
    print()
    for w in counts:
        med = statistics.median([r["process"][0] for r in table[w][1]])
        solve = statistics.median([r["solve"][0] for r in table[w][1]])
        refine = statistics.median([r["refine"][0] for r in table[w][1]])
        first = statistics.median([r["parse"][0] + r["analysis"][0] for r in table[w][1]])
        paired = statistics.median([a["process"][0] / b["process"][0]
                                    for a, b in zip(table[counts[0]][1], table[w][1])])
        print("T%d: total median %.0f ms, speedup over T%d %.2f (run by run %.2f); refine %.1f%% "
              "of solve; parse+analysis %.2f%% of wall (process wall, start to exit)"
              % (w, med, counts[0], base / med if med else 0, paired,
                 100.0 * refine / solve if solve else 0, 100.0 * first / med if med else 0))


if __name__ == "__main__":
    main()
