#!/usr/bin/env python3
"""Plots at every time step against the time step itself, on P2 meshes of two sizes.

Runs `Varnoke8n -S -TM` on a heat equation on the unit square (P2, no regrids, fixed steps)
whose PLOTS section draws at every cycle a CONTOUR, an ELEVATION and a HISTORY at ten AT
points. The job log stamps each accepted step ("Step k ...") and each plot pass ("Timing:
SHOW_PLOTS TIME=n MS"); between two step lines the pass time is the sum of the passes and
the step time the rest of the interval. Prints per size the cells, the median and minimum
step and pass times over the steps after the first, and the pass as a share of the step.

Usage: bench/console/time_plots.py [--program build/src/console/Varnoke8n]
       [--ngrid 70,700] [--steps 5] [--keep]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

SCRIPT = """TITLE 'plots every step'
SELECT
  ORDER = 2
  NGRID = {ngrid}
  REGRID = OFF
  FIXDT = 1e-3
VARIABLES
  u
INITIAL VALUES
  u = sin(pi*x)*sin(pi*y)
EQUATIONS
  u: dt(u) = div(grad(u))
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
TIME 0 TO {end}
PLOTS
  FOR CYCLE = 1
  CONTOUR(u)
  ELEVATION(u) FROM (0,0.5) TO (1,0.5)
  HISTORY(u) AT (0.1,0.1) (0.2,0.3) (0.3,0.5) (0.4,0.7) (0.5,0.9) (0.6,0.2) (0.7,0.4) (0.8,0.6) (0.9,0.8) (0.5,0.5)
END
"""

STAMP = re.compile(r"^ \+\s*(\d+):(\d+)(?:\.(\d+))?\|[^|]*\| (.*)$")
STEP = re.compile(r"^Step (\d+) .*Cells=(\d+)")
PASS = re.compile(r"^Timing: SHOW_PLOTS TIME=(\d+) MS")


def seconds(m, s, frac):
    return int(m) * 60 + int(s) + (float("0." + frac) if frac else 0.0)


def run(program, ngrid, steps, folder):
    path = os.path.join(folder, "plots_%d.pde" % ngrid)
    with open(path, "w") as f:
        f.write(SCRIPT.format(ngrid=ngrid, end=steps * 1e-3))
    subprocess.run([program, "-S", "-TM", path], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    log = os.path.join(folder, "plots_%d_output" % ngrid, "plots_%d_log.txt" % ngrid)
    cells, last, passes, step_times, pass_times = 0, None, 0.0, [], []
    with open(log) as f:
        for line in f:
            m = STAMP.match(line.rstrip("\n"))
            if not m:
                continue
            t, text = seconds(m.group(1), m.group(2), m.group(3)), m.group(4)
            p = PASS.match(text)
            if p:
                passes += int(p.group(1)) / 1000.0
                continue
            s = STEP.match(text)
            if s:
                cells = int(s.group(2))
                if last is not None:
                    step_times.append(t - last - passes)
                    pass_times.append(passes)
                last, passes = t, 0.0
    return cells, step_times, pass_times


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--program", default=os.path.join(ROOT, "build", "src", "console", "Varnoke8n"))
    a.add_argument("--ngrid", default="70,700")
    a.add_argument("--steps", type=int, default=5)
    a.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = a.parse_args()
    folder = tempfile.mkdtemp(prefix="varnoke-timeplots-")
    try:
        print("%8s %10s %10s %10s %10s %8s" % ("cells", "step med", "step min", "pass med", "pass min", "share"))
        for n in [int(v) for v in args.ngrid.split(",")]:
            cells, steps, passes = run(os.path.abspath(args.program), n, args.steps, folder)
            if not steps:
                print("%8d: no step intervals in the log" % cells)
                continue
            sm, pm = statistics.median(steps), statistics.median(passes)
            print("%8d %9.3fs %9.3fs %9.4fs %9.4fs %7.1f%%" % (cells, sm, min(steps), pm, min(passes), 100 * pm / sm))
    finally:
        if args.keep:
            print("scratch folder:", folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
