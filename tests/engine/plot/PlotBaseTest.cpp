// Plot bases: the qualifier reset, list growth, invalidation, the ZOOM window and the dumps.
#include "plot/PlotBase.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/Domain.h"
#include "mesh/CoreMesh.h"
#include "problem/PDEData.h"
#include "support/PrintCapture.h"
#include "support/ThreadLog.h"
#include "support/Raised.h"
#include "problem/Evaluator.h"
#include "support/TreeBuild.h"

namespace {

// Values of the constant leaves the ZOOM windows of these tests are made of.
struct ConstantEvaluator : Evaluator {
  // Returns the number stored in the node and applies no operator, so it gives a right answer for
  // a single num leaf but not for a sum or a product.
  double eval(const Tree* t) override { return t->val; }
};

TEST(PlotBase, PbinitResetsTheQualifierFields) {
  PDEData problem;
  PlotBaseList list;
  PlotBase* base = PlotBase::push(list, &problem);
  EXPECT_EQ(base->pbasenum, 1);
  EXPECT_EQ(base->pdelink, &problem);
  EXPECT_EQ(base->work_matrix.I, 4);
  EXPECT_EQ(base->work_vector1.length, 4);
  base->OnRegion.push(3);
  // Fields are made nonzero first, so that the zeros checked after pbinit can come from nothing
  // but the reset.
  base->zoomed = base->pvalid = base->byregion = 1;
  base->ccorners[2] = 9;
  base->xtree = tb::num(1);
  base->pbinit(101, 1, TextLoc(nullptr, 4, 2, 4, 9));
  EXPECT_EQ(base->npointx, 101);
  EXPECT_EQ(base->npointy, 0);
  EXPECT_EQ(base->splittable, 1);
  EXPECT_EQ(base->fullgrid, 1);
  EXPECT_EQ(base->zoomed + base->pvalid + base->byregion, 0);
  EXPECT_EQ(base->OnRegion.length, 0);
  EXPECT_EQ(base->ccorners[2], 0);
  EXPECT_EQ(base->xtree, nullptr);
  EXPECT_EQ(base->plotwhere.start_line, 4);
  // The reset box is inverted, with its minimum above its maximum. It holds no point, and the
  // first point included by min and max sets both bounds.
  EXPECT_EQ(base->zoombox.xmin, 1e300);
  EXPECT_EQ(base->zoombox.zmin, 1e300);
  EXPECT_EQ(base->zoombox.xmax, -1e300);
  EXPECT_EQ(base->zoombox.zmax, -1e300);
}

TEST(PlotBase, ListGrowsBy32) {
  PlotBaseList list;
  // One more than the first block: the limit stays 32 up to the 32nd push, and the 33rd raises it
  // to 64.
  for (int i = 1; i <= 33; ++i) {
    PlotBase* base = PlotBase::push(list, nullptr);
    EXPECT_EQ(base->pbasenum, i);
    EXPECT_EQ(list.limit, i <= 32 ? 32 : 64);
  }
  EXPECT_EQ(list[33]->pbasenum, 33);
  // Release gives up the item array along with the bases, which puts the list back in its empty
  // state.
  PlotBase::release(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.items, nullptr);
}

TEST(PlotBase, InvalidationClearsAllOrOnlyTheDeformedGrids) {
  PlotBaseList list;
  PlotBase* plain = PlotBase::push(list, nullptr);
  PlotBase* deformed = PlotBase::push(list, nullptr);
  // One expression is enough to make a grid count as deformed; gonxtree stays unset here.
  deformed->gonytree = tb::var("u");
  plain->pvalid = deformed->pvalid = 1;
  PlotBase::invalidate_ongrids(list);
  EXPECT_EQ(plain->pvalid, 1);
  EXPECT_EQ(deformed->pvalid, 0);
  // Set again because the call above cleared it. Otherwise the next check could not tell whether
  // invalidate_plotmeshes had reached this base.
  deformed->pvalid = 1;
  PlotBase::invalidate_plotmeshes(list);
  EXPECT_EQ(plain->pvalid + deformed->pvalid, 0);
}

// A base of a problem of dimension d over the unit square (or cube) with ZOOM x0, y0, z0
// and sizes given as constants; the trees belong to the fixture.
struct ZoomFixture {
  PDEData problem;
  Domain domain;
  PlotBaseList list;
  PlotBase* base;
  // The base gets plain pointers to these trees. They are destroyed before the list, being
  // declared after it, which works because a base does not own its ZOOM trees.
  tb::Owned zx, zy, zz, zdx, zdy, zdz;
  ZoomFixture(int d, double x0, double dx, double y0, double dy)
      : zx(tb::num(x0)), zy(tb::num(y0)), zz(tb::num(5)), zdx(tb::num(dx)), zdy(tb::num(dy)),
        zdz(tb::num(1)) {
    problem.dimension = d;
    // The problem points at another member of the same fixture, so a fixture has to stay where it
    // was built; a copy would still refer to the old domain.
    problem.domain = &domain;
    domain.tolerances.bounds.include3(0, 0, 0);
    domain.tolerances.bounds.include3(1, 1, 1);
    base = PlotBase::push(list, &problem);
    // Must come before the ZOOM fields are set, since pbinit clears zoomed and would undo them.
    base->pbinit(0, 1, TextLoc());
    base->zoomwhere = TextLoc(nullptr, 7, 5, 7, 12);
    base->zoomed = 1;
    base->zxtree = zx.t;
    base->zytree = zy.t;
    base->zztree = zz.t;
    base->zdxtree = zdx.t;
    base->zdytree = zdy.t;
    base->zdztree = zdz.t;
  }
};

TEST(PlotBase, ZoomboxIsOriginPlusSize) {
  ZoomFixture f(2, 0.25, 0.5, 0.1, 0.2);
  ConstantEvaluator eval;
  f.base->get_zoombox(&eval);
  EXPECT_DOUBLE_EQ(f.base->zoombox.xmin, 0.25);
  EXPECT_DOUBLE_EQ(f.base->zoombox.xmax, 0.75);
  EXPECT_DOUBLE_EQ(f.base->zoombox.ymin, 0.1);
  EXPECT_DOUBLE_EQ(f.base->zoombox.ymax, 0.1 + 0.2);
}

TEST(PlotBase, EmptyZoomWindowsAreParseErrorsAtTheClause) {
  ConstantEvaluator eval;
  // A window is empty when it misses the unit box. With x0 = 2 and dx = 1 it spans 2 to 3, right
  // of the box; with x0 = -3 it spans -3 to -2, left of it. An empty error text means that nothing
  // may be raised.
  struct Case {
    int d;
    double x0, dx, y0, dy;
    const char* error;
  } cases[] = {
      {2, 2.0, 1.0, 0.0, 1.0, "category 100: Line 7 Col 5: Empty ZOOM Box(X)"},
      {2, -3.0, 1.0, 0.0, 1.0, "category 100: Line 7 Col 5: Empty ZOOM Box(X)"},
      {2, 0.0, 1.0, 1.5, 1.0, "category 100: Line 7 Col 5: Empty ZOOM Box(Y)"},
      {1, 0.0, 1.0, 1.5, 1.0, ""},  // 1D: no y check
      {1, 1.5, 1.0, 0.0, 1.0, "category 100: Line 7 Col 5: Empty ZOOM Box(X)"},
      {3, 9.0, 1.0, 9.0, 1.0, ""},  // 3D: no check at all
  };
  for (const Case& c : cases) {
    ZoomFixture f(c.d, c.x0, c.dx, c.y0, c.dy);
    EXPECT_EQ(raised([&] { f.base->get_zoombox(&eval); }), c.error) << c.d << " " << c.x0;
    // This holds for the failing rows too, so the box must be stored before the check raises.
    EXPECT_DOUBLE_EQ(f.base->zoombox.xmax, c.x0 + c.dx);  // the window is kept
  }
  ZoomFixture three(3, 9, 1, 9, 1);
  three.base->get_zoombox(&eval);
  // The z window comes from the constants in the fixture: origin 5 and size 1 give 5 to 6.
  EXPECT_DOUBLE_EQ(three.base->zoombox.zmin, 5);
  EXPECT_DOUBLE_EQ(three.base->zoombox.zmax, 6);
  // ZOOM without a window, or no ZOOM: nothing is evaluated.
  ZoomFixture fit(2, 5, 1, 5, 1);
  // The origin 5 lies outside the box, so evaluating the window would raise the X error. Instead
  // the box keeps the value pbinit gave it.
  fit.base->zoomfit = 1;
  fit.base->get_zoombox(&eval);
  EXPECT_EQ(fit.base->zoombox.xmin, 1e300);
}

TEST(PlotBase, PrintPlotMapListsMarkedCellsAndNodes) {
  PlotBase base(nullptr, 1);
  struct Mesh : CoreMesh {
    Mesh() : CoreMesh(nullptr) {}
    void pause_quit(const char*, int) override {}
  } mesh;
  // The mesh has counts but no stored cells or nodes, so the listing has to get by with the counts
  // and the mark bits.
  mesh.ncells = 12;
  mesh.nnodes = 3;
  // Eleven marks with a gap at 11: ten numbers fill the first line and cell 12 must start a second
  // one.
  for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) base.cellmark.set(c);
  base.nodemark.set(2);
  std::string text = captured([&](FILE* f) {
    ThreadLog log(f);
    base.print_plot_map(&mesh);
  });
  EXPECT_EQ(text, "11 MARKED CELLS\n 1 2 3 4 5 6 7 8 9 10\n 12\n1 MARKED NODES\n 2\n");
}

TEST(PlotBase, PrintWritesTheFieldsInOrder) {
  PlotBase base(nullptr, 3);
  base.npointx = 101;
  base.OnRegion.push(1);
  base.OnRegion.push(4);
  base.pcoef[3] = 1;
  base.ccorners[2] = 7;
  base.pcorners[2] = 8;
  base.pmatrix[1] = 0.5;
  std::string text = captured([&](FILE* f) { base.print(f, "BASE"); });
  // Searches for blocks of text instead of comparing the whole dump, so what lies between the
  // blocks is left open. Within this block the order of the fields and the column widths are
  // fixed.
  EXPECT_NE(text.find(" BASE\npbasenum=3 npointx=101 ,npointy=0 ,npointz=0 ,onloop=0 ,"
                      "onsurface=0 ,numgroup=0\nOnRegion      1      4\nOnLayer\n"
                      "pvalid=0 oncutplane=0 zoomed=0 zoomfit=0 framed=0 fromto=0 vectors=0 "
                      "splittable=0 fullgrid=0\n"
                      "closed=0 byregion=0 arraygrid=0 matrixgrid=0 rightnormal=0\n"
                      "normaltag=0 axistag=0\ncbasis=0 pbasis=0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("pcoef[3]=1    qcoef[3]=0\n"), std::string::npos);
  EXPECT_NE(text.find("pmatrix[1]=0.5    bmatrix[i][1]=0\n"), std::string::npos);
  EXPECT_NE(text.find("ccorners[2]=7    pcorners[2]=8\n"), std::string::npos);
  EXPECT_NE(text.find("eleng=0    emin=0    emax=0    edist=0\n"), std::string::npos);
  // Trees that were never set print as (nil), and empty lists print just their heading.
  EXPECT_NE(text.find("fromtree=(nil)   totree=(nil)\nplotfaces\nplotregions\n"),
            std::string::npos);
}

}  // namespace
