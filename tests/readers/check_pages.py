# Independent reader of the plot pages and ".p" print files, for the tests: Debian's python3
# with xml.etree and numpy, and ghostscript for the EPS pages. It never looks at how the
# program drew a page; it reads what a viewer would see.
#
# As a program: check_pages.py MODE ARGS... exits 0 and prints "ok" when the page holds what
# the arguments say; otherwise the first mismatch is printed and the status is 1.
#   eps FILE...                 ghostscript renders each page (EPSCrop, png16m) without an
#                               error, and the picture is not blank
#   texts SVG TEXT...           each text is written on the page
#   no-texts SVG TEXT...        none of the texts is written on the page
#   curve SVG POINTS [TOL]      some curve (a polyline, or a chain of lines of one colour) has
#                               exactly the vertices POINTS ("x,y x,y ..."), in plot coordinates
#                               read from the tick labels, within TOL (default 0.005) of each
#                               axis's span
#   curves SVG COUNT N          exactly COUNT polylines of N vertices (drawn curves; the chains
#                               of lines that outlines and frames are made of do not count)
#   p FILE JSON                 the sections of a ".p" print file match the JSON object
#                               {"label": text, "abscissas": [...], "curves": [{"name": text,
#                               "at": [x, y], "integral": v, "values": [...]}], "tol": 1e-9};
#                               keys left out are not checked
#   p-format FILE ROWS COLUMNS  numpy.loadtxt reads ROWS lines of COLUMNS numbers after the
#                               header block
#   dump SVG|P FILE             prints what is read (texts, curves, axis fits / sections)
#   grid-split SVG VTK SPLIT    a painted grid: the filled polygons have exactly two fill
#                               colours, every centroid of the first lies left of x = SPLIT and
#                               of the second right of it, and every vertex is a node of the
#                               VTK file (read by meshio) within 2 px
#   grid-shear SVG VTK SHEAR    a moved grid: every outline vertex is a node (x, y) of the VTK
#                               file moved to (x + SHEAR y, y) within 2 px, and the vertices
#                               span x from the least to the greatest moved node
#   fill-count SVG N            the filled polygons (white ones aside) have exactly N fill
#                               colours
#   same-fills SVG SVG          the filled polygons of both pages have the same fill colours,
#                               at least two
#   levels SVG A B C [TOL]      a contour page of a plane field: every vertex (x, y) of each
#                               level line of level v (its colour that of the legend entry
#                               "L :" holding v) lies on A x + B y + C = v within TOL (default
#                               0.005) of the span of the legend's levels, and every level
#                               strictly between the least and greatest has a line
#   texts-beside SVG TEXT...    each text is on the page right of the plot's x axis labels (a
#                               domain sketch in the label area, not over the curves)
# As a module (import check_pages): read_svg, axis_maps, plot_curves, read_print_file,
# render_eps and the mismatch helpers; a later mode is a function added to MODES.
import json
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy

SVG = "{http://www.w3.org/2000/svg}"


class Mismatch(Exception):
    pass


def fail(text):
    raise Mismatch(text)


def expect(name, got, want):
    if got != want:
        fail("%s: %r, expected %r" % (name, got, want))


def close(name, got, want, tol):
    # Relative to max(1, |want|): tol is an absolute error near 0 and a relative one far from it.
    got = numpy.asarray(got, dtype=float).ravel()
    want = numpy.asarray(want, dtype=float).ravel()
    expect(name + " count", got.size, want.size)
    bad = numpy.nonzero(numpy.abs(got - want) > tol * numpy.maximum(1.0, numpy.abs(want)))[0]
    if bad.size:
        i = bad[0]
        fail("%s[%d] = %r, expected %r" % (name, i, got[i], want[i]))


# ---- SVG pages

def style_of(element):
    # "a:b; c:d" as a dictionary, with the stroke and fill attributes folded in.
    result = {}
    for part in element.get("style", "").split(";"):
        if ":" in part:
            key, value = part.split(":", 1)
            result[key.strip()] = value.strip()
    for key in ("stroke", "fill", "stroke-width"):
        if element.get(key) is not None:
            result[key] = element.get(key)
    return result


def points_of(text):
    values = [float(v) for v in re.split(r"[\s,]+", text.strip()) if v]
    return numpy.array(values, dtype=float).reshape(-1, 2)


def read_svg(path):
    """The page's texts, polylines, polygons and lines in device units (y down).

    texts: dicts x, y, text, colour, anchor ("start", "middle", "end"), angle (degrees, the
    rotation of the transform), size (font pixels); polylines and polygons: dicts colour (the
    stroke), fill, points (n x 2); lines: dicts colour, a, b."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        fail("svg %s: %s" % (path, error))
    if root.tag != SVG + "svg":
        fail("svg %s: the root element is %s" % (path, root.tag))
    page = {"width": float(root.get("width", 0)), "height": float(root.get("height", 0)),
            "texts": [], "polylines": [], "polygons": [], "lines": []}
    for element in root.iter():
        tag = element.tag[len(SVG):] if element.tag.startswith(SVG) else element.tag
        style = style_of(element)
        if tag == "text":
            angle = 0.0
            m = re.match(r"\s*rotate\(\s*([-\d.eE+]+)", element.get("transform", ""))
            if m:
                angle = float(m.group(1))
            size = re.match(r"([\d.]+)", style.get("font-size", "0"))
            page["texts"].append({"x": float(element.get("x")), "y": float(element.get("y")),
                                  "text": "".join(element.itertext()).strip(),
                                  "colour": style.get("fill", "#000000").lower(),
                                  "anchor": style.get("text-anchor", "start"), "angle": angle,
                                  "size": float(size.group(1)) if size else 0.0})
        elif tag in ("polyline", "polygon"):
            page[tag + "s"].append({"colour": style.get("stroke", "none").lower(),
                                    "fill": style.get("fill", "none").lower(),
                                    "points": points_of(element.get("points", ""))})
        elif tag == "line":
            a = (float(element.get("x1")), float(element.get("y1")))
            b = (float(element.get("x2")), float(element.get("y2")))
            page["lines"].append({"colour": style.get("stroke", "none").lower(), "a": a, "b": b})
    return page


def number_of(text):
    try:
        return float(text)
    except ValueError:
        return None


def fit(device, values, name):
    # value = a + b * device by least squares; the residual must be small against the span.
    device = numpy.asarray(device, dtype=float)
    values = numpy.asarray(values, dtype=float)
    if len(set(device.tolist())) < 2:
        fail("%s: fewer than two tick labels to fit" % name)
    b, a = numpy.polyfit(device, values, 1)
    span = values.max() - values.min()
    worst = numpy.max(numpy.abs(a + b * device - values))
    if span > 0 and worst > 0.02 * span:
        fail("%s: the tick labels do not lie on one linear scale (residual %g of %g)" % (name, worst, span))
    return a, b


def label_groups(texts, key):
    groups = {}
    for t in texts:
        groups.setdefault(round(t[key], 1), []).append(t)
    return sorted(groups.values(), key=len, reverse=True)


def axis_maps(page):
    """Maps from device to plot coordinates: (ax, bx, ay, by) with x = ax + bx*X, y = ay + by*Y.

    The x axis's tick labels are the lowest row of upright numbers that share one baseline
    (centred on their tick); the y axis's are the leftmost column of the numbers turned by 90 degrees that share one column (centred on
    their tick), or failing those the upright right-aligned numbers of one column (centred
    half a font height above the baseline). An "eN" text turned like an axis's labels scales
    that axis by 10^N. A "1eN" label reads as a decade of a logarithmic axis: that axis maps to
    log10 of the value (the "logx" and "logy" entries say so)."""
    numeric = [dict(t, value=number_of(t["text"])) for t in page["texts"]]
    # Red numbers are path marks (a closed path's sketch puts a row of them below the frame).
    numeric = [t for t in numeric if t["value"] is not None and t.get("colour") != "#ff0000"]
    upright = [t for t in numeric if t["angle"] == 0 and t["anchor"] == "middle"]
    turned = [t for t in numeric if t["angle"] != 0]
    right = [t for t in numeric if t["angle"] == 0 and t["anchor"] == "end"]
    # Legends hold numbers too; they stand right of or above the frame, the axes' labels do not.
    def lowest(groups):
        return sorted(groups, key=lambda g: -g[0]["y"])

    def leftmost(groups):
        return sorted(groups, key=lambda g: g[0]["x"])

    xs = lowest([g for g in label_groups(upright, "y") if len({t["x"] for t in g}) >= 2])
    if not xs:
        fail("no x axis tick labels on the page")
    ys = leftmost([g for g in label_groups(turned, "x") if len({t["y"] for t in g}) >= 2])
    shift = 0.0
    if not ys:
        ys = leftmost([g for g in label_groups(right, "x") if len({t["y"] for t in g}) >= 2])
        shift = 0.5
    if not ys:
        fail("no y axis tick labels on the page")

    def scale(turned_like):
        for t in page["texts"]:
            m = re.fullmatch(r"e(-?\d+)", t["text"])
            if m and (t["angle"] != 0) == turned_like:
                return 10.0 ** int(m.group(1))
        return 1.0

    def values_of(group, factor):
        log = any(re.fullmatch(r"1e-?\d+", t["text"]) for t in group)
        if log:
            group = [t for t in group if re.fullmatch(r"1e-?\d+", t["text"])]
            return group, [numpy.log10(t["value"]) for t in group], True
        return group, [t["value"] * factor for t in group], False

    xgroup, xvalues, logx = values_of(xs[0], scale(False))
    ygroup, yvalues, logy = values_of(ys[0], scale(shift == 0.0))
    ax, bx = fit([t["x"] for t in xgroup], xvalues, "x axis")
    ay, by = fit([t["y"] - shift * t["size"] for t in ygroup], yvalues, "y axis")
    return {"ax": ax, "bx": bx, "ay": ay, "by": by, "logx": logx, "logy": logy,
            "xspan": abs(bx) * page["width"], "yspan": abs(by) * page["height"],
            "xframe": sorted(t["x"] for t in xgroup), "yframe": sorted(t["y"] for t in ygroup)}


def to_plot(maps, device):
    device = numpy.asarray(device, dtype=float).reshape(-1, 2)
    x = maps["ax"] + maps["bx"] * device[:, 0]
    y = maps["ay"] + maps["by"] * device[:, 1]
    if maps["logx"]:
        x = 10.0 ** x
    if maps["logy"]:
        y = 10.0 ** y
    return numpy.column_stack([x, y])


def chains(lines):
    # Lines of one colour joined end to end into vertex lists, in the order they were written.
    result = []
    for line in lines:
        a, b = numpy.array(line["a"]), numpy.array(line["b"])
        if result and result[-1][0] == line["colour"] and numpy.allclose(result[-1][1][-1], a, atol=1.0):
            result[-1][1].append(b)
        else:
            result.append((line["colour"], [a, b]))
    return [{"colour": c, "points": numpy.array(p)} for c, p in result if len(p) > 2]


def plot_curves(page, maps=None):
    """The page's curves (polylines, then chains of three or more lines) in plot coordinates:
    dicts colour and points (n x 2)."""
    maps = maps or axis_maps(page)
    return [{"colour": c["colour"], "points": to_plot(maps, c["points"])}
            for c in page["polylines"] + chains(page["lines"])]


def texts_of(page):
    return [t["text"] for t in page["texts"]]


# ---- ".p" print files

def read_print_file(path):
    """A print file's header lines and its sections. A section is a heading line ("Stage 3",
    "index 5", "DATA { title : expr AT (x,y) }", the last with an optional "{ Integral=v }")
    and the numbers that follow it: dicts kind ("abscissa" or "data"), label, count (abscissa
    heading), title, name, at, integral, values, and lines (the text lines of the numbers,
    empty lines included)."""
    try:
        text = open(path).read()
    except OSError as error:
        fail("print file %s: %s" % (path, error))
    header = []
    if text.startswith("{\n"):
        end = text.find("\n}\n")
        if end < 0:
            fail("print file %s: the header block is not closed" % path)
        header = text[2:end].splitlines()
        text = text[end + 3:]
    lines = text.split("\n")
    sections = []
    i = 0
    # A lineout's DATA line names the expression alone: " DATA { u }".
    data = re.compile(r"^ DATA \{ (?:(.*) : )?(.*?)(?: AT \(([^)]*)\))? \}$")
    heading = re.compile(r"^ (\S.*?)  (\d+)$")
    while i < len(lines):
        line = lines[i]
        i += 1
        if line == "":
            continue
        m = data.match(line)
        if m:
            section = {"kind": "data", "title": m.group(1), "name": m.group(2),
                       "at": [float(v) for v in m.group(3).split(",")] if m.group(3) else None,
                       "integral": None}
            if i < len(lines):
                n = re.match(r"^\{ Integral=(\S+) \}$", lines[i])
                if n:
                    section["integral"] = float(n.group(1))
                    i += 1
        else:
            m = heading.match(line)
            if not m:
                fail("print file %s: line %r is neither a heading nor a DATA line" % (path, line))
            section = {"kind": "abscissa", "label": m.group(1), "count": int(m.group(2))}
        body = []
        while i < len(lines) and (lines[i] == "" or number_line(lines[i])):
            body.append(lines[i])
            i += 1
        # Trailing empty lines up to the next heading belong to the layout check, not the file end.
        section["lines"] = body
        section["values"] = [float(w) for l in body for w in l.split()]
        sections.append(section)
    return {"header": header, "sections": sections}


def number_line(line):
    words = line.split()
    return bool(words) and all(number_of(w) is not None for w in words)


def number_layout(name, section):
    # Fields of 15 characters, five to a line, a line end after every fifth and after the last.
    values = section["values"]
    want = [5] * (len(values) // 5) + ([len(values) % 5] if len(values) % 5 else []) + [0]
    got = [len(l) // 15 if l else 0 for l in section["lines"]]
    expect(name + " line layout", got[:len(want)], want)
    for l in section["lines"]:
        if len(l) % 15:
            fail("%s: line %r is not made of 15-character fields" % (name, l))


def check_print_file(path, want):
    tol = want.get("tol", 1e-9)
    read = read_print_file(path)
    abscissas = [s for s in read["sections"] if s["kind"] == "abscissa"]
    curves = [s for s in read["sections"] if s["kind"] == "data"]
    if "label" in want or "abscissas" in want:
        expect("abscissa sections", len(abscissas), 1)
        a = abscissas[0]
        if "label" in want:
            expect("abscissa label", a["label"], want["label"])
        if "abscissas" in want:
            close("abscissas", a["values"], want["abscissas"], tol)
        expect("abscissa count line", a["count"], len(a["values"]))
        number_layout("abscissas", a)
    if "curves" in want:
        expect("DATA sections", len(curves), len(want["curves"]))
        for k, (got, w) in enumerate(zip(curves, want["curves"])):
            name = "DATA %d" % (k + 1)
            for key in ("name", "title"):
                if key in w:
                    expect(name + " " + key, got[key], w[key])
            if "at" in w:
                close(name + " AT", got["at"] or [], w["at"], 1e-6)
            if "integral" in w:
                if got["integral"] is None:
                    fail(name + ": no Integral line")
                close(name + " integral", [got["integral"]], [w["integral"]], w.get("integral_tol", tol))
            if "values" in w:
                close(name + " values", got["values"], w["values"], tol)
            number_layout(name, got)


# ---- EPS pages

def render_eps(path, resolution=72):
    """Renders the page with ghostscript; the picture as an array of RGB rows. A ghostscript
    error or a page without a single coloured pixel fails."""
    with tempfile.TemporaryDirectory() as folder:
        png = folder + "/page.ppm"
        run = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                              "-r%d" % resolution, "-sDEVICE=ppmraw", "-sOutputFile=" + png, path],
                             capture_output=True, text=True)
        # ppmraw renders exactly as png16m does (24-bit colour) and numpy reads it without a PNG
        # library; a png16m run checks that device too.
        check = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                "-r%d" % resolution, "-sDEVICE=png16m", "-sOutputFile=" + folder + "/page.png",
                                path], capture_output=True, text=True)
        for r in (run, check):
            if r.returncode != 0 or "Error" in r.stdout + r.stderr:
                fail("gs %s: status %d %s" % (path, r.returncode, (r.stdout + r.stderr).strip()[:400]))
        raw = open(png, "rb").read()
    # The PPM header: "P6", width, height, maximum, each word maybe after "#" comment lines.
    words, at = [], 0
    while len(words) < 4:
        m = re.compile(rb"\s*(#[^\n]*\n|\S+)").match(raw, at)
        if not m:
            fail("gs %s: no picture" % path)
        at = m.end()
        if not m.group(1).startswith(b"#"):
            words.append(m.group(1))
    if words[0] != b"P6":
        fail("gs %s: no picture" % path)
    w, h = int(words[1]), int(words[2])
    at += 1
    picture = numpy.frombuffer(raw[at:at + w * h * 3], dtype=numpy.uint8).reshape(h, w, 3)
    if not numpy.any(picture < 250):
        fail("gs %s: the page is blank" % path)
    return picture


# ---- modes

def mode_eps(args):
    for path in args:
        render_eps(path)


def mode_texts(args):
    have = texts_of(read_svg(args[0]))
    for text in args[1:]:
        if text not in have:
            fail("text %r is not on the page %s (texts: %r)" % (text, args[0], have[:60]))


def mode_no_texts(args):
    have = texts_of(read_svg(args[0]))
    for text in args[1:]:
        if text in have:
            fail("text %r is on the page %s" % (text, args[0]))


def parse_points(text):
    return numpy.array([[float(v) for v in p.split(",")] for p in text.split()], dtype=float)


def mode_curve(args):
    page = read_svg(args[0])
    want = parse_points(args[1])
    tol = float(args[2]) if len(args) > 2 else 0.005
    maps = axis_maps(page)
    # The tolerance is a share of the labelled span of each axis, plus one device unit.
    pixel = numpy.abs([maps["bx"], maps["by"]])
    spans = pixel * [numpy.ptp(maps["xframe"]), numpy.ptp(maps["yframe"])]
    found = plot_curves(page, maps)
    for c in found:
        p = c["points"]
        if len(p) == len(want) and numpy.all(numpy.abs(p - want) <= tol * spans + pixel):
            return
    fail("no curve through %s on %s; curves: %s" % (args[1], args[0],
         "; ".join(" ".join("%.4g,%.4g" % tuple(q) for q in c["points"]) for c in found[:20])))


def mode_curves(args):
    page = read_svg(args[0])
    count, n = int(args[1]), int(args[2])
    got = [c for c in page["polylines"] if len(c["points"]) == n]
    expect("curves of %d vertices on %s" % (n, args[0]), len(got), count)


def mode_p(args):
    check_print_file(args[0], json.loads(args[1]))


def mode_p_format(args):
    text = open(args[0]).read()
    skip = text[:text.index("\n}\n") + 3].count("\n") if text.startswith("{\n") else 0
    data = numpy.loadtxt(args[0], skiprows=skip, ndmin=2)
    expect("FORMAT rows and columns", data.shape, (int(args[1]), int(args[2])))


def mode_dump(args):
    kind, path = args[0], args[1]
    if kind == "P":
        print(json.dumps(read_print_file(path), indent=1))
        return
    page = read_svg(path)
    for t in page["texts"]:
        print("text %r at (%g, %g) %s %s angle %g" % (t["text"], t["x"], t["y"], t["colour"], t["anchor"], t["angle"]))
    try:
        maps = axis_maps(page)
        print("axes", {k: v for k, v in maps.items() if k not in ("xframe", "yframe")})
        for c in plot_curves(page, maps):
            print("curve", c["colour"], " ".join("%.6g,%.6g" % tuple(q) for q in c["points"]))
    except Mismatch as error:
        print("no axes:", error)


# ---- Grid pages

def vtk_nodes(path):
    import meshio
    return numpy.asarray(meshio.read(path).points, dtype=float)[:, :2]


def to_device(maps, points):
    points = numpy.asarray(points, dtype=float).reshape(-1, 2)
    return numpy.column_stack([(points[:, 0] - maps["ax"]) / maps["bx"], (points[:, 1] - maps["ay"]) / maps["by"]])


def expect_at_nodes(device, nodes, maps, name):
    # Every device vertex within 2 px of a node's device point.
    targets = to_device(maps, nodes)
    for v in numpy.asarray(device, dtype=float).reshape(-1, 2):
        d = numpy.min(numpy.hypot(targets[:, 0] - v[0], targets[:, 1] - v[1]))
        if d > 2.0:
            q = to_plot(maps, v)[0]
            fail("%s: vertex (%.5g, %.5g) lies %.3g px from every node" % (name, q[0], q[1], d))


def filled(page):
    return [p for p in page["polygons"] if p["fill"] not in ("none", "#ffffff")]


def mode_grid_split(args):
    page = read_svg(args[0])
    nodes, split = vtk_nodes(args[1]), float(args[2])
    maps = axis_maps(page)
    polygons = filled(page)
    if not polygons:
        fail("no filled polygons on %s" % args[0])
    colours = sorted({p["fill"] for p in polygons})
    expect("fill colours on " + args[0], len(colours), 2)
    centres = {c: [] for c in colours}
    for p in polygons:
        centres[p["fill"]].append(to_plot(maps, p["points"][:-1] if len(p["points"]) > 3 and
                                          numpy.allclose(p["points"][0], p["points"][-1]) else p["points"]).mean(axis=0))
    left, right = sorted(colours, key=lambda c: min(q[0] for q in centres[c]))
    for colour, side in ((left, -1), (right, 1)):
        for q in centres[colour]:
            if side * (q[0] - split) <= 0:
                fail("a %s polygon has its centroid at (%.4g, %.4g), on the wrong side of x = %g" % (colour, q[0], q[1], split))
    expect_at_nodes(numpy.vstack([p["points"] for p in polygons]), nodes, maps, args[0])


def mode_grid_shear(args):
    page = read_svg(args[0])
    nodes, shear = vtk_nodes(args[1]), float(args[2])
    maps = axis_maps(page)
    moved = numpy.column_stack([nodes[:, 0] + shear * nodes[:, 1], nodes[:, 1]])
    polygons = filled(page)
    if polygons:
        device = numpy.vstack([p["points"] for p in polygons])
    else:
        device = numpy.array([q for line in page["lines"] for q in (line["a"], line["b"])])
    expect_at_nodes(device, moved, maps, args[0])
    xs = to_plot(maps, device)[:, 0]
    pixel = abs(maps["bx"])
    for name, got, want in (("least x", xs.min(), moved[:, 0].min()), ("greatest x", xs.max(), moved[:, 0].max())):
        if abs(got - want) > 2 * pixel:
            fail("%s of the vertices on %s: %.5g, expected %.5g" % (name, args[0], got, want))


def mode_same_fills(args):
    first, second = ({p["fill"] for p in filled(read_svg(a))} for a in args[:2])
    if len(first) < 2:
        fail("fewer than two fill colours on %s: %s" % (args[0], sorted(first)))
    expect("fill colours of %s against %s" % (args[1], args[0]), sorted(second), sorted(first))


MODES = {"grid-split": mode_grid_split, "grid-shear": mode_grid_shear, "same-fills": mode_same_fills,
         "eps": mode_eps, "texts": mode_texts, "no-texts": mode_no_texts, "curve": mode_curve,
         "curves": mode_curves, "p": mode_p, "p-format": mode_p_format, "dump": mode_dump}


# ---- surface and vector pages

def arrows_of(page):
    """The arrows among the page's lines: a shaft followed by two barbs that start at its head
    and are a third of its length (dicts tail, head in device units)."""
    lines = page["lines"]
    found, i = [], 0
    while i + 2 < len(lines):
        a, b = numpy.array(lines[i]["a"]), numpy.array(lines[i]["b"])
        length = numpy.linalg.norm(b - a)
        barbs = [lines[i + 1], lines[i + 2]]
        if length > 0 and all(numpy.linalg.norm(numpy.array(l["a"]) - b) <= 0.5 and
                              abs(numpy.linalg.norm(numpy.array(l["b"]) - numpy.array(l["a"])) - 0.333 * length)
                              <= 0.05 * length + 0.5 for l in barbs):
            found.append({"tail": a, "head": b})
            i += 3
        else:
            i += 1
    return found


def lattice_point(maps, device, spacing, name):
    # The plot point of a device point, which must lie within 2 px of a multiple of spacing.
    p = to_plot(maps, device)[0]
    q = numpy.round(p / spacing) * spacing
    if numpy.linalg.norm(to_device(maps, q)[0] - device) > 2:
        fail("%s at %s is no grid point of spacing %g" % (name, p.tolist(), spacing))
    return q


def mode_rotation_arrows(args):
    # rotation-arrows SVG SPACING COUNT: COUNT arrows of the field (-y, x), each from a grid
    # point p to within 2 px of p + 2 spacing (-p_y, p_x) / max|p|; none at the origin.
    page = read_svg(args[0])
    spacing, count = float(args[1]), int(args[2])
    maps = axis_maps(page)
    arrows = arrows_of(page)
    expect("arrows on %s" % args[0], len(arrows), count)
    starts = [lattice_point(maps, a["tail"], spacing, "an arrow") for a in arrows]
    biggest = max(numpy.linalg.norm(p) for p in starts)
    for p, a in zip(starts, arrows):
        if numpy.linalg.norm(p) < 1e-9 * spacing:
            fail("an arrow at the origin")
        want = to_device(maps, p + 2 * spacing * numpy.array([-p[1], p[0]]) / biggest)[0]
        if numpy.linalg.norm(want - a["head"]) > 2:
            fail("the arrow at %s ends at %s, expected %s (device)" % (p.tolist(), a["head"].tolist(), want.tolist()))


def mode_rotation_segments(args):
    # rotation-segments SVG SPACING COUNT: COUNT lines, each centred within 2 px on a grid
    # point p other than the origin, one spacing long along (-p_y, p_x).
    page = read_svg(args[0])
    spacing, count = float(args[1]), int(args[2])
    maps = axis_maps(page)
    centred = 0
    for line in page["lines"]:
        a, b = numpy.array(line["a"]), numpy.array(line["b"])
        middle = to_plot(maps, (a + b) / 2)[0]
        p = numpy.round(middle / spacing) * spacing
        if numpy.linalg.norm(to_device(maps, p)[0] - (a + b) / 2) > 2 or numpy.linalg.norm(p) < 1e-9 * spacing:
            continue
        u = numpy.array([-p[1], p[0]]) / numpy.linalg.norm(p)
        ends = [to_device(maps, p - spacing / 2 * u)[0], to_device(maps, p + spacing / 2 * u)[0]]
        if numpy.linalg.norm(ends[0] - a) <= 2 and numpy.linalg.norm(ends[1] - b) <= 2:
            centred += 1
    expect("centred segments on %s" % args[0], centred, count)


def mode_fills(args):
    # fills SVG COLOUR...: the page has filled polygons, and every fill is one of the colours.
    page = read_svg(args[0])
    fills = [p["fill"] for p in page["polygons"] if p["fill"] != "none"]
    if not fills:
        fail("no filled polygon on %s" % args[0])
    if len(args) > 1:
        allowed = {c.lower() for c in args[1:]}
        for f in fills:
            if f not in allowed:
                fail("fill %s on %s is none of %s" % (f, args[0], sorted(allowed)))


def mode_text_prefix(args):
    # text-prefix SVG PREFIX: some text on the page starts with PREFIX.
    have = texts_of(read_svg(args[0]))
    if not any(t.startswith(args[1]) for t in have):
        fail("no text starting %r on %s" % (args[1], args[0]))


def legend_levels(page):
    """The contour legend's levels: {colour: value} from the pairs of a letter text "L :" and
    the number right of it on its line, both in the level's colour."""
    levels = {}
    for t in page["texts"]:
        if not re.fullmatch(r"[A-Za-z] :", t["text"]):
            continue
        for v in page["texts"]:
            value = number_of(v["text"])
            if value is not None and v["colour"] == t["colour"] and abs(v["y"] - t["y"]) < 1 and v["x"] > t["x"]:
                levels[t["colour"]] = value
    return levels


def mode_levels(args):
    page = read_svg(args[0])
    a, b, c = (float(v) for v in args[1:4])
    tol = float(args[4]) if len(args) > 4 else 0.005
    levels = legend_levels(page)
    if len(levels) < 3:
        fail("fewer than three legend levels on %s: %r" % (args[0], levels))
    lo, hi = min(levels.values()), max(levels.values())
    limit = tol * (hi - lo)
    drawn = set()
    for curve in plot_curves(page):
        value = levels.get(curve["colour"])
        if value is None:
            continue
        drawn.add(curve["colour"])
        p = curve["points"]
        off = numpy.abs(a * p[:, 0] + b * p[:, 1] + c - value)
        if off.max() > limit:
            i = int(numpy.argmax(off))
            fail("the level %g line on %s passes (%.5g, %.5g), %.3g off %g x + %g y + %g = %g" %
                 (value, args[0], p[i, 0], p[i, 1], off[i], a, b, c, value))
    for colour, value in levels.items():
        if lo < value < hi and colour not in drawn:
            fail("no line of the level %g on %s" % (value, args[0]))


def mode_texts_beside(args):
    page = read_svg(args[0])
    right = max(axis_maps(page)["xframe"])
    for text in args[1:]:
        found = [t for t in page["texts"] if t["text"] == text]
        if not found:
            fail("text %r is not on the page %s" % (text, args[0]))
        for t in found:
            if not (right < t["x"] < page["width"] and 0 < t["y"] < page["height"]):
                fail("text %r on %s stands at (%g, %g), not right of the axis labels (x > %g) on the page" %
                     (text, args[0], t["x"], t["y"], right))


def mode_fill_count(args):
    # fill-count SVG N: the filled polygons (white ones aside) have exactly N fill colours.
    colours = {p["fill"].lower() for p in filled(read_svg(args[0]))}
    expect("fill colours on %s (%s)" % (args[0], sorted(colours)), len(colours), int(args[1]))


MODES.update({"rotation-arrows": mode_rotation_arrows, "rotation-segments": mode_rotation_segments,
              "fills": mode_fills, "text-prefix": mode_text_prefix,
              "levels": mode_levels, "texts-beside": mode_texts_beside,
              "fill-count": mode_fill_count})


def main(argv):
    if len(argv) < 2 or argv[1] not in MODES:
        print("MISMATCH: unknown mode %s" % (argv[1] if len(argv) > 1 else "(none)"))
        return 1
    try:
        MODES[argv[1]](argv[2:])
    except Mismatch as error:
        print("MISMATCH: " + str(error))
        return 1
    except (IndexError, ValueError) as error:
        print("MISMATCH: bad arguments or file: %s" % error)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
