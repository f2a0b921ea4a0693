// Transfer files compared whole: the restart of a two-material tri6 square (interface
// coefficients in both material blocks, a constant without a column) and a 1D line3 file
// (no sides, legs or faces; cells of nodes, region and material only); per-mode restart
// files of an eigenvalue problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/PlotBase.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "support/TempDir.h"
#include "support/TransferRod.h"
#include "support/TransferSquare.h"
#include "support/TreeBuild.h"

namespace {

// Both expected texts are defined after the tests that compare against them. Without extern, a
// const pointer here would be a definition lacking its initializer and would not compile.
extern const char* const two_material_restart;
extern const char* const line_file;

TEST(DataExportTransfer, TwoMaterialTri6RestartWhole) {
  TransferSquare job(2, 2);
  EXPECT_EQ(job.write("sq_restart.xfr", true), two_material_restart);
}

// The line [0, 1] in two line3 cells (support/TransferRod.h).
TEST(DataExportTransfer, OneDimensionalFileWhole) {
  TransferRod rod;
  EXPECT_EQ(rod.write("rod.xfr"), line_file);
}

// An eigenvalue problem leaves one restart file per mode, each with that mode current (its
// eigenvalue in lambda); the mode current before is kept.
TEST(DataExportTransfer, EigenvalueRestartFilePerMode) {
  // Answers a lambda node with the eigenvalue of whichever mode is current at the moment of
  // evaluation, so the number printed in a file shows which mode was current while that file was
  // written. Other nodes, and a null tree, go to the base evaluator.
  struct ModeEvaluator : CoordinateEvaluator {
    // Must point at the job's problem before the export runs, because the lambda branch
    // dereferences it unchecked.
    PDEData* p = nullptr;
    double eval(const Tree* t) override {
      if (t && t->op == treeop::Lambda) return p->eigen_real[static_cast<size_t>(p->current_mode)];
      return CoordinateEvaluator::eval(t);
    }
  } eval;
  TransferSquare job(1, 1);
  eval.p = &job.pde;
  job.pde.eigenvalue_problem = 1;
  job.pde.settings.MODES = 2;
  // Modes count from 1, so entry 0 is filler: mode 1 has 2.5 and mode 2 has 7.
  job.pde.eigen_real = {0, 2.5, 7};
  job.pde.eigu.reset(new SolutionSetList);
  job.pde.eigu->create(3);
  // Mode 3 lies beyond MODES and beyond the last entry of eigen_real. Lambda can therefore be read
  // only after the export has made mode 1 or 2 current; an evaluation while 3 is still current
  // would index past the vector's end.
  job.pde.current_mode = 3;
  DataExport restart(kind_restart, &job.pde);
  restart.noheader = 1;
  restart.restart_export(&eval);
  EXPECT_EQ(job.pde.current_mode, 3);
  // Indexed from 0 while modes count from 1, hence mode - 1 below. The count line is part of the
  // match, so lambda has to be the first name listed and the only variable counted.
  const char* const expected[] = {" 1 VARIABLES\n lambda = 2.5 \n", " 1 VARIABLES\n lambda = 7 \n"};
  for (int mode = 1; mode <= 2; ++mode) {
    const std::string text = TempDir::read_file(job.dir.file("sq_mode" + std::to_string(mode) + "_restart.xfr"));
    EXPECT_NE(text.find(expected[mode - 1]), std::string::npos) << text;
  }
  // access returns 0 for an existing file, so a nonzero result means that the mode current before
  // the export got no file of its own.
  EXPECT_NE(access(job.dir.file("sq_mode3_restart.xfr").c_str(), F_OK), 0);
}

// Interface coefficients 1, 4 and 6 (the diagonal) are in both material blocks.
// An item on a cut plane evaluates its values with the plane's normal, so normal
// components transfer as the values they have on the plane.
TEST(DataExportTransfer, CutPlaneValuesCarryTheNormal) {
  // Ignores the expression and reports the normal's z, or -1 when no normal is marked valid. A
  // point evaluated without the plane's normal thus shows up in the file as -1 instead of 1.
  struct NormalEvaluator : CoordinateEvaluator {
    double eval(const Tree*) override { return point->normal_valid ? point->normal.z : -1; }
  } eval;
  TransferSquare job(1, 1);
  PlotBase base(&job.pde, 1);
  base.oncutplane = 1;
  base.cutplane.N = DPoint3{0, 0, 1};
  // The export is expected to fill the unset zoom window from the mesh's box, so the box is
  // computed before the export runs.
  job.mesh.bounding_box();
  DataExport out(kind_transfer, &job.pde);
  out.noheader = 1;
  out.plotbase = &base;
  out.list_index = 1;
  // Any expression would do, since the evaluator never looks at it; it needs a name pushed
  // alongside it.
  out.exprs.push(tb::coord(1));
  out.expr_names.push(BString("nz"));
  out.transfer_export(&eval);
  const std::string text = TempDir::read_file(out.file_name.c_str());
  EXPECT_NE(text.find(" 4 COEFFICIENTS 1\n"
                      " 1  1.0000000000 \n"
                      " 2  1.0000000000 \n"
                      " 3  1.0000000000 \n"
                      " 4  1.0000000000 \n"),
            std::string::npos)
      << text;
  EXPECT_GT(base.zoombox.xmax, base.zoombox.xmin) << "the empty window became the mesh's box";
}

// A side's coefficient is the midside value less the mean of its two end values, not the value
// itself. The nodal values follow u = x^2 + y^2, so an outer side from 0 to 1 gives 0.25 - 0.5 =
// -0.25 and the diagonal from 0 to 2 gives 0.5 - 1 = -0.5. The 9 MESHDOF are 4 nodes plus 5 sides.
// Each block lists only the coefficients its material's cell uses, under their mesh-wide numbers,
// so the numbering has gaps.
const char* const two_material_restart =
    " Varnoke v800 Transfer File\n"
    " 2 DIMENSIONS\n"
    " x\n"
    " y\n"
    " 5 BASIS tri6\n"
    " 6 CELLDOF\n"
    " 4 XBASIS tri3\n"
    " 2 MATERIALS\n"
    " 0 NGRID\n"
    " 5 FLAGS 0 0 256 256 0\n"
    " 9 MESHDOF\n"
    " 2 VARIABLES\n"
    " u\n"
    " k = 3 \n"
    " 0 MESHCONTROLS 4 0\n"
    " 4 JOINTS {#,image,node,sheet,alive,(spaces)}\n"
    " 1 0 0 0 1 ()\n"
    " 2 0 0 0 1 ()\n"
    " 3 0 0 0 1 ()\n"
    " 4 0 0 0 1 ()\n"
    " 4 EDGES {#,base,j1,j2,image,sheet,layer,alive,feature,jump,[shape,[ctrx,ctry,rotx,roty]],names,(spaces)}\n"
    " 1 1 1 2 0 0 0 1 0 0 0 \"outer\"  ()\n"
    " 2 2 2 3 0 0 0 1 0 0 0 \"outer\"  ()\n"
    " 3 3 3 4 0 0 0 1 0 0 0 \"outer\"  ()\n"
    " 4 4 4 1 0 0 0 1 0 0 0 \"outer\"  ()\n"
    " 2 REGIONS {#,base,layer,mat,alive,name,(spaces)}\n"
    " 1 1 0 1 1 \"\" ()\n"
    " 2 2 0 2 1 \"\" ()\n"
    " 4 NODES {#,2pos,kind,nbdid,1cofs}\n"
    " 1  0.0000000000  0.0000000000  0 0 1\n"
    " 2  1.0000000000  0.0000000000  0 0 2\n"
    " 3  0.0000000000  1.0000000000  0 0 3\n"
    " 4  1.0000000000  1.0000000000  0 0 4\n"
    " 5 SIDES 0 1 {#,flags(kind,jbc,pbc,warp),sbdid,[2bulge],[sref],[image],1cofs}\n"
    " 1 0 0 0 5\n"
    " 2 0 0 0 6\n"
    " 3 0 0 0 7\n"
    " 4 0 0 0 8\n"
    " 5 0 0 0 9\n"
    " 2 CELLS {#,flags(warp,bound),3nodes,3sides,0legs,3nabors,reg,mat,0cof}\n"
    " 1 0 1 2 4 1 2 3 0 2 0 1 1\n"
    " 2 0 1 4 3 4 5 2 0 0 1 1 2\n"
    " 6 COEFFICIENTS 1\n"
    " 1  0.0000000000 \n"
    " 2  1.0000000000 \n"
    " 4  2.0000000000 \n"
    " 5 -0.2500000000 \n"
    " 6 -0.5000000000 \n"
    " 7 -0.2500000000 \n"
    " 6 COEFFICIENTS 2\n"
    " 1  0.0000000000 \n"
    " 3  1.0000000000 \n"
    " 4  2.0000000000 \n"
    " 6 -0.5000000000 \n"
    " 8 -0.2500000000 \n"
    " 9 -0.2500000000 \n"
    " 1 BORDERS\n"
    " 4 BNODES 1\n"
    " 1 2 3 4\n"
    " 4 BSCALE 1\n"
    " -1 2  0.5\n"
    " 3  0.25\n"
    " 4  0.125\n"
    "0 ENDFILE\n";
// Here the 5 MESHDOF are 3 nodes plus one interior coefficient per cell, whose number (4 or 5)
// ends the cell's line. With u = x^2, the first cell's midpoint at 0.25 gives 0.0625 - (0 + 0.25)
// / 2 = -0.0625, and the second's at 0.75 gives 0.5625 - (0.25 + 1) / 2 = -0.0625. The edge and
// border counts are still written as 0, while the side section is left out altogether.
const char* const line_file =
    " Varnoke v800 Transfer File\n"
    " 1 DIMENSIONS\n"
    " x\n"
    " 2 BASIS line3\n"
    " 3 CELLDOF\n"
    " 1 XBASIS line2\n"
    " 1 MATERIALS\n"
    " 0 NGRID\n"
    " 5 FLAGS 0 0 256 256 0\n"
    " 5 MESHDOF\n"
    " 1 VARIABLES\n"
    " u\n"
    " 0 MESHCONTROLS 4 0\n"
    " 2 JOINTS {#,image,node,sheet,alive,(spaces)}\n"
    " 1 0 0 0 1 ()\n"
    " 2 0 0 0 1 ()\n"
    " 0 EDGES {#,base,j1,j2,image,sheet,layer,alive,feature,jump,[shape,[ctrx,ctry,rotx,roty]],names,(spaces)}\n"
    " 1 REGIONS {#,base,layer,mat,alive,name,(spaces)}\n"
    " 1 1 0 1 1 \"rod\" ()\n"
    " 3 NODES {#,1pos,kind,nbdid,1cofs}\n"
    " 1  0.0000000000  0 0 1\n"
    " 2  0.5000000000  0 0 2\n"
    " 3  1.0000000000  0 0 3\n"
    " 2 CELLS {#,flags(warp,bound),2nodes,0sides,0legs,0nabors,reg,mat,1cof}\n"
    " 1 0 1 2 1 1 4\n"
    " 2 0 2 3 1 1 5\n"
    " 5 COEFFICIENTS 1\n"
    " 1  0.0000000000 \n"
    " 2  0.2500000000 \n"
    " 3  1.0000000000 \n"
    " 4 -0.0625000000 \n"
    " 5 -0.0625000000 \n"
    " 0 BORDERS\n"
    "0 ENDFILE\n";

}  // namespace
