# Independent reader of line-plot pages for the tests, on top of check_pages.py: it reads the
# SVG page as a viewer would (plot coordinates from the tick labels) and checks the curves
# against known functions, the red path marks and the grid plot's node curve.
#
# As a program: check_lineout.py MODE ARGS... prints "ok" and exits 0 when the page holds what
# the arguments say; otherwise it prints the first mismatch and exits 1.
#   follows SVG A B TOL F...   for each function F of x (a Python expression: "x**2", "2*x"),
#                              in order, some curve runs from x = A to x = B and every vertex
#                              lies within TOL of F, both as shares of the axis spans (the x
#                              span B - A, the y span of all F over [A, B])
#   scaled SVG A B TOL F       some curve runs from x = A to x = B and is a multiple c F of the
#                              function F of x (c fitted by least squares, any sign): every
#                              vertex within TOL of the curve's own y span (an eigenmode,
#                              whose scale is the solver's)
#   marks SVG X...             the red texts at the foot of the frame are "1", "2", ... in
#                              order of x, at plot abscissas X (within 0.005 of the span)
#   rowmarks SVG LABELS X...   some row of red texts (one baseline), in order of x, reads
#                              LABELS (one character a mark: "123451" for a closed path) at
#                              plot abscissas X (within 0.005 of the span)
#   starts SVG TOL X,Y...      each point (x,y) is the first vertex of some drawn polyline,
#                              within TOL of each axis's span (field lines begin at their
#                              start points)
#   grid SVG N A B             a curve of N vertices whose ordinates are 1 .. N and whose
#                              abscissas rise from A to B
import math
import os
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages as pages  # noqa: E402

RED = "#ff0000"


def function(text):
    return lambda x: eval(text, {"math": math, "numpy": numpy, "__builtins__": {}}, {"x": x})


def joined(curves):
    # A long curve is written as several polylines of one colour, each starting where the
    # last one ended: they are joined back into one.
    result = []
    for c in curves:
        p = c["points"]
        if result and result[-1]["colour"] == c["colour"] and numpy.allclose(result[-1]["points"][-1], p[0]):
            result[-1]["points"] = numpy.vstack([result[-1]["points"], p[1:]])
        else:
            result.append({"colour": c["colour"], "points": p})
    return [c for c in result if len(c["points"]) >= 3]


def mode_follows(args):
    page = pages.read_svg(args[0])
    a, b, tol = float(args[1]), float(args[2]), float(args[3])
    fs = [function(t) for t in args[4:]]
    grid = numpy.linspace(a, b, 1001)
    ys = numpy.concatenate([numpy.asarray(f(grid), dtype=float) * numpy.ones_like(grid) for f in fs])
    yspan = max(ys.max() - ys.min(), 1e-300)
    xspan = b - a
    curves = joined(pages.plot_curves(page))
    for text, f in zip(args[4:], fs):
        best = None
        for c in curves:
            x, y = c["points"][:, 0], c["points"][:, 1]
            ends = max(abs(x.min() - a), abs(x.max() - b)) / xspan
            error = numpy.max(numpy.abs(y - f(x))) / yspan
            if ends <= tol and error <= tol:
                break
            best = min(best or 1e300, max(ends, error))
        else:
            pages.fail("no curve follows %s from %g to %g (closest misses by %r of the spans)" % (text, a, b, best))


def mode_scaled(args):
    page = pages.read_svg(args[0])
    a, b, tol = float(args[1]), float(args[2]), float(args[3])
    f = function(args[4])
    xspan = b - a
    best = None
    for c in joined(pages.plot_curves(page)):
        x, y = c["points"][:, 0], c["points"][:, 1]
        if max(abs(x.min() - a), abs(x.max() - b)) / xspan > tol:
            continue
        shape = numpy.asarray(f(x), dtype=float) * numpy.ones_like(x)
        norm = float(numpy.dot(shape, shape))
        if norm <= 0:
            continue
        scale = float(numpy.dot(y, shape)) / norm
        yspan = max(numpy.ptp(y), 1e-300)
        error = numpy.max(numpy.abs(y - scale * shape)) / yspan
        if error <= tol:
            return
        best = min(best or 1e300, error)
    pages.fail("no curve is a multiple of %s from %g to %g (closest misses by %r of its span)" % (args[4], a, b, best))


def mode_marks(args):
    page = pages.read_svg(args[0])
    maps = pages.axis_maps(page)
    want = [float(v) for v in args[1:]]
    red = [t for t in page["texts"] if t["colour"] == RED]
    if not red:
        pages.fail("no red marks on the page")
    # The marks under the curves stand on one baseline: the lowest row of red texts.
    base = max(t["y"] for t in red)
    row = sorted((t for t in red if abs(t["y"] - base) < 1.0), key=lambda t: t["x"])
    pages.expect("marks", [t["text"] for t in row], [pages_label(i + 1) for i in range(len(want))])
    xs = pages.to_plot(maps, [(t["x"], t["y"]) for t in row])[:, 0]
    span = max(want) - min(want) if len(want) > 1 else 1.0
    bad = [i for i, (g, w) in enumerate(zip(xs, want)) if abs(g - w) > 0.005 * span]
    if bad:
        pages.fail("mark %d at x = %r, expected %r" % (bad[0] + 1, xs[bad[0]], want[bad[0]]))


def mode_rowmarks(args):
    page = pages.read_svg(args[0])
    maps = pages.axis_maps(page)
    labels, want = list(args[1]), [float(v) for v in args[2:]]
    if len(labels) != len(want):
        pages.fail("rowmarks: %d labels for %d abscissas" % (len(labels), len(want)))
    red = [t for t in page["texts"] if t["colour"] == RED]
    span = max(want) - min(want) if len(want) > 1 else 1.0
    seen = []
    for base in sorted({round(t["y"], 1) for t in red}):
        row = sorted((t for t in red if abs(t["y"] - base) < 1.0), key=lambda t: t["x"])
        texts = [t["text"] for t in row]
        seen.append(texts)
        if texts != labels:
            continue
        xs = pages.to_plot(maps, [(t["x"], t["y"]) for t in row])[:, 0]
        if all(abs(g - w) <= 0.005 * span for g, w in zip(xs, want)):
            return
        pages.fail("rowmarks: labels %r at x = %r, expected %r" % (texts, list(xs), want))
    pages.fail("rowmarks: no row reads %r; rows: %r" % (labels, seen))


def mode_starts(args):
    page = pages.read_svg(args[0])
    tol = float(args[1])
    want = [tuple(float(v) for v in a.split(",")) for a in args[2:]]
    curves = pages.plot_curves(page)
    firsts = numpy.array([c["points"][0] for c in curves])
    if len(firsts) == 0:
        pages.fail("starts: no curves on the page")
    span = numpy.ptp(numpy.vstack([c["points"] for c in curves]), axis=0)
    span = numpy.where(span > 0, span, 1.0)
    for x, y in want:
        miss = numpy.max(numpy.abs(firsts - [x, y]) / span, axis=1)
        if miss.min() > tol:
            pages.fail("starts: no polyline begins at (%g, %g) (closest misses by %g of the spans)" % (x, y, miss.min()))


def pages_label(i):
    return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i]


def mode_grid(args):
    page = pages.read_svg(args[0])
    n, a, b = int(args[1]), float(args[2]), float(args[3])
    for c in joined(pages.plot_curves(page)):
        p = c["points"]
        if len(p) != n:
            continue
        x, y = p[:, 0], p[:, 1]
        span = max(n - 1, 1)
        ordinates = numpy.all(numpy.abs(y - numpy.arange(1, n + 1)) <= 0.005 * span)
        rising = numpy.all(numpy.diff(x) >= -0.005 * (b - a))
        ends = abs(x[0] - a) <= 0.005 * (b - a) and abs(x[-1] - b) <= 0.005 * (b - a)
        if ordinates and rising and ends:
            return
    pages.fail("no curve of %d vertices with ordinates 1 .. %d rising from x = %g to %g" % (n, n, a, b))


MODES = {"follows": mode_follows, "scaled": mode_scaled, "marks": mode_marks, "rowmarks": mode_rowmarks, "starts": mode_starts, "grid": mode_grid}


def main(argv):
    if len(argv) < 2 or argv[1] not in MODES:
        print("MISMATCH: unknown mode %s" % (argv[1] if len(argv) > 1 else "(none)"))
        return 1
    try:
        MODES[argv[1]](argv[2:])
    except pages.Mismatch as error:
        print("MISMATCH: " + str(error))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
