// Plot-mesh validation: the early returns, the window rules, the empty build, the errors by
// dimension with their log line, the axis labels and the MATRIX grid.
#include <gtest/gtest.h>

#include <deque>

#include "dense/DMatrix.h"
#include "eval/Matrices.h"
#include "expr/TreeVector.h"
#include "problem/IDRecord.h"
#include "support/ParameterDefine.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"

using namespace tb;
using namespace treeop;

TEST(PlotBaseValidate, AValidBaseAndAMatrixGridReturnAtOnce) {
  PlotSquare sq(2);
  // An empty mesh serves as a marker: if the pointer is unchanged after the call, no build
  // replaced it.
  PlotMesh* kept = new PlotMesh(sq.slot.get(), 2, nullptr);
  sq.base.pmesh = kept;
  sq.base.pvalid = 1;
  EXPECT_TRUE(sq.base.validate_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pmesh, kept);
  // With the valid flag cleared, the true result can come only from matrixgrid. The flag also
  // stays 0, so for a matrix grid a true return does not mean that pvalid is set; its mesh is made
  // by build_contour_data.
  sq.base.pvalid = 0;
  sq.base.matrixgrid = 1;
  EXPECT_TRUE(sq.base.validate_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pmesh, kept);
  EXPECT_EQ(sq.base.pvalid, 0);
}

TEST(PlotBaseValidate, ABuildSetsTheWindowBoxesAndTheLabels) {
  PlotSquare sq(2, 10);
  sq.base.zoombox = DRect3{0, 0, 0, 10, 10, 0};
  sq.slot->coordinate_names.push(BString("x"));
  sq.slot->coordinate_names.push(BString("y"));
  EXPECT_TRUE(sq.base.validate_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pvalid, 1);
  // The kept window is the zoom box widened on each side by 5% of its size: 10 * 0.05 = 0.5, hence
  // -0.5 to 10.5. The fit box below is the exact extent of the mesh.
  EXPECT_DOUBLE_EQ(sq.base.keepbox.xmin, -0.5);
  EXPECT_DOUBLE_EQ(sq.base.keepbox.xmax, 10.5);
  EXPECT_DOUBLE_EQ(sq.base.keepbox.ymin, -0.5);
  EXPECT_EQ(sq.base.fitbox.xmin, 0);
  EXPECT_EQ(sq.base.fitbox.xmax, 10);
  EXPECT_EQ(sq.base.fitbox.ymax, 10);
  EXPECT_STREQ(sq.base.axlabel.c_str(), "x");
  EXPECT_STREQ(sq.base.aylabel.c_str(), "y");
  // No resolution was asked for, so the plot mesh keeps the (2 + 1) * (2 + 1) nodes of the square.
  EXPECT_EQ(sq.base.pmesh->nnodes, 9);
  EXPECT_EQ(sq.base.refmesh, &sq.mesh);
  // The desktop program's gauge moves once per build; the console program's not at all.
  EXPECT_EQ(sq.slot->progress.steps.load(), 1);
  PlotSquare console(2);
  console.slot->console = true;
  console.base.validate_plotmesh(console.mesh, &console.ev);
  EXPECT_EQ(console.slot->progress.steps.load(), 0);
}

TEST(PlotBaseValidate, AFrameSmallerThanTheDomainTrimsThePlotMesh) {
  struct Case {
    DRect3 frame;
    // Expected framesmall. The first frame covers part of the unit square, the second encloses all
    // of it.
    uint8_t small;
  } cases[] = {{DRect3{0, 0, 0, 0.4, 0.4, 0}, 1}, {DRect3{-1, -1, 0, 2, 2, 0}, 0}};
  for (const Case& c : cases) {
    PlotSquare sq(4);
    sq.base.framed = 1;
    sq.base.framebox = c.frame;
    ASSERT_TRUE(sq.base.validate_plotmesh(sq.mesh, &sq.ev));
    EXPECT_EQ(sq.base.framesmall, c.small);
    // Compares two truth values: the mesh has fewer than its 4 * 4 * 2 = 32 cells exactly when the
    // frame is the small one.
    EXPECT_EQ(sq.base.pmesh->ncells < 32, c.small == 1) << sq.base.pmesh->ncells;
  }
}

TEST(PlotBaseValidate, AnEmptyBuildLeavesTheBaseInvalid) {
  PlotSquare sq(2);
  for (int c = 1; c <= sq.mesh.ncells; ++c) sq.mesh.cellreg[c] = 1;
  sq.base.OnRegion.push(5);  // no such region
  // Marking no cells is reported by the return value and raises nothing. The gauge still moves by
  // one step, as for a build that succeeds.
  EXPECT_FALSE(sq.base.validate_plotmesh(sq.mesh, &sq.ev));
  EXPECT_EQ(sq.base.pvalid, 0);
  EXPECT_EQ(sq.slot->progress.steps.load(), 1);
}

TEST(PlotBaseValidate, ErrorsByDimensionAreLoggedAndRaised) {
  PlotSquare sq(1);
  // The mesh gets a dimension but no nodes or cells, so the dimension alone must lead to the
  // error.
  TestMesh line(sq.slot.get());
  line.set_dim_order(1, 1, 1);
  std::string log;
  EXPECT_EQ(raised([&] { sq.base.validate_plotmesh(line, &sq.ev); }, &log),
            "category 100: Line 0 Col 0: This Plot Form is not supported in 1D");
  EXPECT_NE(log.find("ValidatePlotMesh catches Exception\nLine 0 Col 0: This Plot Form is not supported in 1D\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(sq.base.pvalid, 0);
  TestMesh cube(sq.slot.get());
  fill_kuhn_cube(cube, 1);
  // The selector is missing here: neither a cut plane nor a surface is set on the base. This error
  // carries no script position, unlike the 1D one.
  EXPECT_EQ(raised([&] { sq.base.validate_plotmesh(cube, &sq.ev); }), "Error: no plot surface selector\n");
  // A surface of a mesh without a domain names no face: no plot mesh, no message.
  sq.base.onsurface = 1;
  EXPECT_FALSE(sq.base.validate_plotmesh(cube, &sq.ev));
  EXPECT_EQ(sq.base.pvalid, 0);
}

TEST(PlotBaseValidate, CutPlaneLabelsAreSumsOfCoordinateTerms) {
  PlotSquare sq(1);
  TestMesh cube(sq.slot.get());
  fill_kuhn_cube(cube, 1);
  for (const char* n : {"x", "y", "z"}) sq.slot->coordinate_names.push(BString(n));
  sq.base.refmesh = &cube;
  sq.base.oncutplane = 1;
  // Entry 0 is padding for 1-based use. Entries 1 to 3 make the x label and 4 to 6 the y label.
  // The coefficient 0.000001 is dropped as zero, 1.000001 counts as one and leaves a bare y, and
  // 0.123456789 is printed to eight digits. A negative term keeps its plus sign, giving +-0.5*z.
  const double p[7] = {0, 1, 0.000001, -0.5, 0.25, 1.000001, 0.123456789};
  for (int i = 1; i <= 6; ++i) sq.base.pmatrix[i] = p[i];
  sq.base.fix_labels();
  EXPECT_STREQ(sq.base.axlabel.c_str(), "x+-0.5*z");
  EXPECT_STREQ(sq.base.aylabel.c_str(), "0.25*x+y+0.12345679*z");
}

namespace {

// A problem with an analysis record holding a MATRIX parameter and two ARRAY parameters.
struct MatrixProblem {
  PlotSquare sq{1};
  // Built from the slot inside sq, so it has to be declared after sq; members are initialized in
  // the order of their declaration.
  Formulas formulas{sq.slot.get()};
  // A deque leaves its existing elements where they are when more are added at the end, so
  // pointers to earlier records stay good.
  std::deque<IDRecord> symbols;
  MatrixProblem() { sq.slot->formulas = &formulas; }
  ~MatrixProblem() { formulas.params.release(); }
  // Entry (i, j) holds 10 * i + j, so a value tells its own place: 23 is row 2, column 3. What is
  // returned is a reference to the parameter, not the entries themselves.
  Tree* matrix(int rows, int columns) {
    const int p = define_parameter(formulas, symbols, "M", nullptr);
    ParamDef* def = formulas.params.entry(p);
    def->matrix.create(rows);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) def->matrix[i].push(num(10 * i + j));
    return par("M", p);
  }
  Tree* array(const char* name, std::initializer_list<double> values) {
    const int p = define_parameter(formulas, symbols, name, nullptr);
    ParamDef* def = formulas.params.entry(p);
    for (double v : values) def->elements.push(num(v));
    return par(name, p);
  }
};

}  // namespace

TEST(PlotBaseValidate, AMatrixPlotBuildsItsGridWithItsValues) {
  MatrixProblem mp;
  PlotBase& base = mp.sq.base;
  base.matrixgrid = 1;
  treeVECTOR exprs;
  exprs.push(mp.matrix(3, 4));
  DVector values;
  ValueRange range;
  // The grid is made from the matrix inside this call, so no mesh is passed in and
  // validate_plotmesh need not run first.
  ASSERT_TRUE(base.build_contour_data(values, range, exprs, &mp.sq.ev, false, false));
  ASSERT_EQ(values.length, 12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(values[(i - 1) * 4 + j], 10 * i + j);
  EXPECT_EQ(range.min, 11);
  EXPECT_EQ(range.max, 34);
  const PlotMesh& m = *base.pmesh;
  // The two counts agree by chance: 3 * 4 nodes, and 2 * 3 squares of two triangles each.
  EXPECT_EQ(m.nnodes, 12);
  EXPECT_EQ(m.ncells, 12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      // Without coordinate arrays the position is the index pair, row along x and column along y.
      // Nodes run row by row like the values: row 2, column 3 is node 7 at (2, 3), with value 23.
      EXPECT_EQ(m.pos[(i - 1) * 4 + j].x, i);
      EXPECT_EQ(m.pos[(i - 1) * 4 + j].y, j);
    }
  double area = 0;
  for (int c = 1; c <= m.ncells; ++c)
    area += DPoint::area_xy(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)]);
  EXPECT_DOUBLE_EQ(area, 6);  // every triangle counter-clockwise, the 2 x 3 grid covered
  EXPECT_STREQ(base.axlabel.c_str(), "Index 1");
  EXPECT_STREQ(base.aylabel.c_str(), "Index 2");
  EXPECT_EQ(base.zoombox.xmin, 1);
  EXPECT_EQ(base.zoombox.ymin, 1);
  EXPECT_EQ(base.zoombox.xmax, 3);
  EXPECT_EQ(base.zoombox.ymax, 4);
  EXPECT_EQ(base.zoombox.zmax, 0);
  EXPECT_EQ(base.pmesh->check_mesh("GRID", 0x01 | 0x10, 0), "");
  // One row: no grid.
  treeVECTOR row;
  row.push(mp.matrix(1, 4));
  EXPECT_FALSE(base.build_contour_data(values, range, row, &mp.sq.ev, false, false));
  // The values are filled in even though the call returns false, so a caller must go by the result
  // and not by the length.
  EXPECT_EQ(values.length, 4);
}

TEST(PlotBaseValidate, MatrixCoordinateArraysMustMatchTheMatrix) {
  MatrixProblem mp;
  PlotBase& base = mp.sq.base;
  base.matrixgrid = 1;
  treeVECTOR exprs;
  exprs.push(mp.matrix(2, 3));
  // The x array needs one entry per row and the y array one per column, here 2 and 3.
  base.xtree = mp.array("X", {0.5, 2.5});
  base.ytree = mp.array("Y", {1, 2, 4});
  DVector values;
  ValueRange range;
  ASSERT_TRUE(base.build_contour_data(values, range, exprs, &mp.sq.ev, false, false));
  // Node 4 is (2 - 1) * 3 + 1, the start of row 2, and takes the second x entry. Node 6 ends that
  // row and takes the third y entry.
  EXPECT_EQ(base.pmesh->pos[4].x, 2.5);
  EXPECT_EQ(base.pmesh->pos[6].y, 4);
  EXPECT_EQ(base.zoombox.xmin, 0.5);
  // The old tree is freed before its pointer is overwritten, as nothing else in the test holds it.
  // The new array has two entries for three columns while x still fits, so the error must come
  // from y.
  Free_Tree(&base.ytree);
  base.ytree = mp.array("Y2", {1, 2});
  EXPECT_EQ(raised([&] { base.build_contour_data(values, range, exprs, &mp.sq.ev, false, false); }),
            "Error: MATRIX coordinate array length differs from the matrix size\n");
}
