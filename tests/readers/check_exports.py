# Independent readers of the data exports, for the tests: Debian's python3 with vtk9, meshio
# and netCDF4, and ncdump. Each mode reads a file written from the solution u = x^2 + y^2 on
# the unit square in two materials (left x <= 1/2, right), with the values "u" and "jump u"
# (u + 10 in the right material), and checks counts and every value to the printed precision.
# Exit status 0 when everything matches; otherwise the first mismatch is printed and it is 1.
#   vtk FILE POINTS CELLS         vtk9's legacy reader (its error output must stay empty), meshio
#   vtk3d FILE POINTS CELLS       vtk9 on a tetrahedron file of the value z
#   cdf FILE NX NY MISSING        netCDF4 (1e37 masked), vtk9's CF reader (fill values masked)
#                                 and ncdump
#   tecplot FILE ZONES            a zone parser (every zone, SOLUTIONTIME lines allowed)
#   tecplot-meshio FILE NODES CELLS   meshio on a steady one-zone file
#   table FILE NX NY              a parser of the table's coordinate and DATA blocks (u only)
#   table-format FILE ROWS        numpy.loadtxt after the header block ("#x#b#y#b#1")
#   matrix FILE                   the matrix_report example's contour table: numpy's values of
#                                 its matrix formulas at the grid of its two array axes
import subprocess
import sys

import numpy


def fail(text):
    print("MISMATCH: " + text)
    sys.exit(1)


def expect(name, got, want):
    if got != want:
        fail("%s: %r, expected %r" % (name, got, want))


def close(name, got, want, digits=6):
    # "%g" keeps 6 significant digits; the values went through single precision first.
    got = numpy.asarray(got, dtype=float).ravel()
    want = numpy.asarray(want, dtype=float).ravel()
    tol = 10.0 ** (1 - digits) * numpy.maximum(1.0, numpy.abs(want))
    bad = numpy.nonzero(numpy.abs(got - want) > tol)[0]
    if bad.size:
        i = bad[0]
        fail("%s[%d] = %r, expected %r" % (name, i, got.flat[i], want.flat[i]))


def exact(x, y):
    return x * x + y * y


def read_vtk(path, points, cells):
    # vtk9's legacy reader: no error code, nothing in its output window, the counts.
    import vtk
    window = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(window)
    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.Update()
    expect("vtk error code", reader.GetErrorCode(), 0)
    expect("vtk messages", window.GetOutput(), "")
    grid = reader.GetOutput()
    expect("vtk points", grid.GetNumberOfPoints(), points)
    expect("vtk cells", grid.GetNumberOfCells(), cells)
    return grid


def check_vtk(path, points, cells):
    grid = read_vtk(path, points, cells)
    xy = numpy.array([grid.GetPoint(i) for i in range(points)])
    mats = grid.GetCellData().GetArray("material")
    if mats is None:
        fail("vtk: no cell data 'material'")
    material = numpy.zeros(points, dtype=int)
    for c in range(cells):
        ids = grid.GetCell(c).GetPointIds()
        for k in range(ids.GetNumberOfIds()):
            material[ids.GetId(k)] = int(mats.GetValue(c))
    u = exact(xy[:, 0], xy[:, 1])
    for name, want in (("u", u), ("jump_u", u + 10.0 * (material == 2))):
        array = grid.GetPointData().GetArray(name)
        if array is None:
            fail("vtk: no point data '%s'" % name)
        close("vtk " + name, [array.GetValue(i) for i in range(points)], want)

    import meshio
    mesh = meshio.read(path, file_format="vtk")
    expect("meshio points", len(mesh.points), points)
    expect("meshio cells", sum(len(block.data) for block in mesh.cells), cells)
    close("meshio u", mesh.point_data["u"], exact(mesh.points[:, 0], mesh.points[:, 1]))
    close("meshio jump_u", mesh.point_data["jump_u"], u + 10.0 * (material == 2))
    close("meshio material", numpy.concatenate(mesh.cell_data["material"]),
          [mats.GetValue(c) for c in range(cells)])


def check_vtk3d(path, points, cells):
    # A tetrahedron file of the value z: vtk9 reads every cell as a tetrahedron (type 10).
    import vtk
    grid = read_vtk(path, points, cells)
    expect("vtk cell types", sorted({grid.GetCellType(c) for c in range(cells)}), [vtk.VTK_TETRA])
    z = grid.GetPointData().GetArray("z")
    if z is None:
        fail("vtk: no point data 'z'")
    close("vtk z", [z.GetValue(i) for i in range(points)], [grid.GetPoint(i)[2] for i in range(points)])


def check_cdf(path, nx, ny, missing):
    import netCDF4
    with netCDF4.Dataset(path) as data:
        x = numpy.asarray(data.variables["x"][:])
        y = numpy.asarray(data.variables["y"][:])
        expect("cdf x count", len(x), nx)
        expect("cdf y count", len(y), ny)
        X, Y = numpy.meshgrid(x, y, indexing="ij")
        u = data.variables["u"][:]
        expect("cdf masked points", int(numpy.ma.count_masked(u)), missing)
        keep = ~numpy.ma.getmaskarray(u)
        close("cdf u", numpy.asarray(u)[keep], exact(X, Y)[keep], 7)
        jump = data.variables["jump_u"][:]
        right = X > 0.5
        close("cdf jump_u", numpy.asarray(jump)[keep], (exact(X, Y) + 10.0 * right)[keep], 7)
    check_cdf_vtk(path, nx, ny, missing, exact(X, Y)[keep])
    # ncdump's text of the same values.
    text = subprocess.run(["ncdump", "-v", "u", path], check=True, capture_output=True, text=True).stdout
    body = text[text.index(" u =") + 4:]
    # ncdump writes the values equal to "_FillValue" as "_".
    words = body[:body.index(";")].replace(",", " ").split()
    expect("ncdump u count", len(words), nx * ny)
    expect("ncdump missing", words.count("_"), missing)
    values = numpy.array([numpy.nan if w == "_" else float(w) for w in words]).reshape(nx, ny)
    keep = ~numpy.isnan(values)
    close("ncdump u", values[keep], exact(X, Y)[keep])


def check_cdf_vtk(path, nx, ny, missing, inside):
    # vtk9's CF reader masks only what "_FillValue" marks: the outside points become NaN and
    # the range a viewer colours by is that of the values inside the mesh, not one up to 1e37.
    import vtk
    reader = vtk.vtkNetCDFCFReader()
    reader.SetFileName(path)
    reader.SphericalCoordinatesOff()
    reader.ReplaceFillValueWithNanOn()
    reader.UpdateMetaData()
    reader.SetVariableArrayStatus("u", 1)
    reader.Update()
    data = reader.GetOutput()
    expect("vtk cdf points", data.GetNumberOfPoints(), nx * ny)
    array = data.GetPointData().GetArray("u")
    if array is None:
        fail("vtk cdf: no point data 'u'")
    values = numpy.array([array.GetValue(i) for i in range(array.GetNumberOfTuples())])
    expect("vtk cdf masked points", int(numpy.sum(numpy.isnan(values))), missing)
    low, high = array.GetRange()
    close("vtk cdf range", [low, high], [numpy.min(inside), numpy.max(inside)])


def read_zones(path):
    lines = open(path).read().splitlines()
    if not lines[0].startswith("TITLE=") or not lines[1].startswith("VARIABLES="):
        fail("tecplot: no TITLE and VARIABLES lines")
    names = [w.strip('"') for w in lines[1][len("VARIABLES="):].split(",")]
    zones = []
    i = 2
    while i < len(lines):
        line = lines[i]
        if not line.startswith("ZONE "):
            fail("tecplot: line %d is not a zone line: %r" % (i + 1, line))
        words = dict(w.split("=", 1) for w in line.split() if "=" in w and not w.startswith("T="))
        title = line[line.index('T="') + 3:line.rindex('"')].split(" TIME=")[0]
        n, e = int(words["N"]), int(words["E"])
        i += 1
        if i < len(lines) and lines[i].startswith("SOLUTIONTIME="):
            i += 1
        nodes = numpy.array([[float(w) for w in lines[i + k].split()] for k in range(n)])
        i += n
        elements = [[int(w) for w in lines[i + k].split()] for k in range(e)]
        i += e
        zones.append((title, names, nodes, elements))
    return zones


def check_tecplot(path, count):
    zones = read_zones(path)
    expect("tecplot zones", len(zones), count)
    for title, names, nodes, elements in zones:
        expect("tecplot columns", nodes.shape[1], len(names))
        for element in elements:
            if min(element) < 1 or max(element) > len(nodes):
                fail("tecplot: node number outside zone %s" % title)
        u = exact(nodes[:, 0], nodes[:, 1])
        close("tecplot %s u" % title, nodes[:, names.index("u")], u)
        close("tecplot %s jump u" % title, nodes[:, names.index("jump u")], u + (10.0 if title == "right" else 0.0))


def check_tecplot_meshio(path, nodes, cells):
    import meshio
    mesh = meshio.read(path, file_format="tecplot")
    expect("meshio tecplot nodes", len(mesh.points), nodes)
    expect("meshio tecplot cells", sum(len(block.data) for block in mesh.cells), cells)
    close("meshio tecplot u", mesh.point_data["u"], exact(mesh.points[:, 0], mesh.points[:, 1]))


def check_table(path, nx, ny):
    text = open(path).read()
    if text.startswith("{"):
        text = text[text.index("}") + 1:]
    words = text.split()
    expect("table x block", words[:2], ["x", str(nx)])
    x = numpy.array([float(w) for w in words[2:2 + nx]])
    at = 2 + nx
    expect("table y block", words[at:at + 2], ["y", str(ny)])
    y = numpy.array([float(w) for w in words[at + 2:at + 2 + ny]])
    at += 2 + ny
    expect("table DATA block", words[at:at + 4], ["DATA", "{", "u", "}"])
    values = numpy.array([float(w) for w in words[at + 4:at + 4 + nx * ny]]).reshape(ny, nx)
    expect("table value count", len(words), at + 4 + nx * ny)
    close("table x", x, numpy.linspace(0, 1, nx), 12)
    close("table y", y, numpy.linspace(0, 1, ny), 12)
    X, Y = numpy.meshgrid(x, y)
    close("table u", values, exact(X, Y), 11)


def check_table_format(path, rows):
    text = open(path).read()
    end = text.index("}\n") + 2
    header = text[:end]
    # The prototype line names the columns.
    names = [line for line in header.splitlines() if "<X>" in line]
    if not names:
        fail("table-format: no prototype line in the header")
    columns = [w.strip("<>") for w in names[0].split()]
    expect("table-format columns", columns, ["X", "Y", "u"])
    data = numpy.loadtxt(path, skiprows=header.count("\n"))
    expect("table-format rows", data.shape, (rows, 3))
    close("table-format u", data[:, 2], exact(data[:, 0], data[:, 1]), 11)


def check_matrix(path):
    # The example's formulas: E = inv(c) d + c^-1 d - d^T / 2 + sqrt(c + 1) / 2 over the axes
    # xs = 2 (0, 0.5, 1), ys = 1 + 2 (0, 1, 2); the table lists E[i][j] in row j, column i.
    c = numpy.array([[4, 1, 0], [1, 3, 1], [0, 1, 2]], dtype=float)
    d = numpy.array([[1, 2, 0], [0, 1, 1], [2, 0, 1]], dtype=float)
    e = numpy.linalg.inv(c) @ d + numpy.linalg.solve(c, d) - 0.5 * d.T + numpy.sqrt(c + 1) / 2
    xs = 2 * numpy.array([0, 0.5, 1])
    ys = 1 + 2 * numpy.array([0, 1, 2], dtype=float)
    text = open(path).read()
    if text.startswith("{"):
        text = text[text.index("}") + 1:]
    words = text.split()
    expect("matrix x block", words[:2], ["X", "3"])
    expect("matrix y block", words[5:7], ["Y", "3"])
    expect("matrix DATA block", words[10], "DATA")
    x = numpy.array([float(w) for w in words[2:5]])
    y = numpy.array([float(w) for w in words[7:10]])
    values = numpy.array([float(w) for w in words[11:]])
    expect("matrix value count", values.size, 9)
    # Printed with ten decimals: equal within half a unit of the last one.
    for name, got, want in (("x", x, xs), ("y", y, ys), ("E", values.reshape(3, 3), e.T)):
        bad = numpy.nonzero(numpy.abs(got - want).ravel() > 5.000001e-11)[0]
        if bad.size:
            fail("matrix %s[%d] = %r, expected %r" % (name, bad[0], got.flat[bad[0]], want.flat[bad[0]]))


mode = sys.argv[1]
if mode == "vtk":
    check_vtk(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
elif mode == "vtk3d":
    check_vtk3d(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
elif mode == "cdf":
    check_cdf(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
elif mode == "tecplot":
    check_tecplot(sys.argv[2], int(sys.argv[3]))
elif mode == "tecplot-meshio":
    check_tecplot_meshio(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
elif mode == "table":
    check_table(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
elif mode == "table-format":
    check_table_format(sys.argv[2], int(sys.argv[3]))
elif mode == "matrix":
    check_matrix(sys.argv[2])
else:
    fail("unknown mode " + mode)
print("ok")
