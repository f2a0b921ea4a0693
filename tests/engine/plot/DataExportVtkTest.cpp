// The VTK export: the layout of a one-material file whole, interface points per material,
// VTK and VTKLIN alike, the cutoff, name rules, the merged series with its index, and the
// check by independent readers (vtk9 and meshio) of a P2 solution on two materials.
#include "plot/DataExport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "mesh/CompMesh.h"
#include "plot/PlotMesh.h"
#include "support/ExportCube.h"
#include "support/ExportSquare.h"
#include "support/Raised.h"
#include "support/ReaderCheck.h"

namespace {

struct VtkJob : ExportSquare {
  DataExport vtk;
  explicit VtkJob(int n = 4, bool split = true, int kind = kind_vtk) : ExportSquare(n, split), vtk(kind, &pde) {
    add_values(vtk);
  }
  std::string write() {
    ++vtk.sequence;
    vtk.do_plot(0, &eval, &eval);
    return file("sq_01.vtk");
  }
};

// The lines of a text from the one starting with `from` up to (not including) the next line
// starting with `to` (to the end when empty).
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find("\n" + from);
  if (a == std::string::npos) return "";
  const size_t b = to.empty() ? std::string::npos : text.find("\n" + to, a + 1);
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a);
}

// Two tri6 cells of one material: every part of the file.
TEST(DataExportVtk, OneMaterialFileWhole) {
  auto job_held = std::make_unique<VtkJob>(1, false);
  VtkJob& job = *job_held;
  job.vtk.exprs.release(true);
  job.vtk.region_exprs.release(true);
  job.vtk.expr_names.release();
  job.vtk.exprs.push(tb::var("u"));
  job.vtk.expr_names.push(BString("u"));
  job.pde.script_file = BString("/w/sq.pde");
  const std::string text = job.write();
  const std::string head = std::string("# vtk DataFile Version 3.0\n") + global_data().name_version.c_str() +
                           " /w/sq.pde two materials\"\nASCII\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(head.size()),
            "DATASET UNSTRUCTURED_GRID\n"
            "POINTS 9 float\n"
            " 0 0 0\n 1 0 0\n 0 1 0\n 1 1 0\n 1 0.5 0\n 0.5 0.5 0\n 0.5 0 0\n 0.5 1 0\n 0 0.5 0\n"
            "CELLS 8 32\n"
            " 3 0 6 5\n 3 6 1 4\n 3 4 5 6\n 3 5 4 3\n"
            " 3 0 5 8\n 3 5 3 7\n 3 7 8 5\n 3 8 7 2\n"
            "CELL_TYPES 8\n"
            " 5 5 5 5 5 5 5 5\n"
            "POINT_DATA 9\n"
            "SCALARS u float\nLOOKUP_TABLE default\n"
            " 0 1 1 2 1.25 0.5 0.25 1.25 0.25\n"
            "CELL_DATA 8\n"
            "SCALARS material int\nLOOKUP_TABLE default\n"
            " 1 1 1 1 1 1 1 1\n")
      << text;
}

// A node on the interface gives one point per material, each with its own material's value;
// VTK and VTKLIN write the same bytes.
TEST(DataExportVtk, InterfacePointsPerMaterialAndBothKindsAlike) {
  auto job_held = std::make_unique<VtkJob>();
  VtkJob& job = *job_held;
  // The straight copy is the export's own: a plot domain other plots share keeps its mesh.
  job.base.pmesh = new PlotMesh(&job.pde, 2, &job.records.domain);
  job.base.pvalid = 1;
  const PlotMesh* kept = job.base.pmesh;
  const std::string text = job.write();
  EXPECT_EQ(job.base.pmesh, kept);
  EXPECT_EQ(job.base.pvalid, 1);
  EXPECT_NE(text.find("POINTS 90 float\n"), std::string::npos);
  EXPECT_NE(text.find("CELLS 128 512\n"), std::string::npos);
  // The names have no blanks.
  const std::string jump = section(text, "SCALARS jump_u float", "CELL_DATA");
  ASSERT_FALSE(jump.empty()) << text;
  // Points 1-45 are material 1 (x <= 1/2), 46-90 material 2 (x >= 1/2); values: u, u + 10.
  std::istringstream points(section(text, "POINTS", "CELLS"));
  std::istringstream values(jump.substr(jump.find("default\n") + 8));
  std::string line;
  std::getline(points, line);
  int interface_points[3] = {0, 0, 0};
  for (int i = 1; i <= 90; ++i) {
    double x, y, z, v;
    points >> x >> y >> z;
    values >> v;
    const int m = i <= 45 ? 1 : 2;
    const double want = x * x + y * y + (m == 2 ? 10 : 0);
    EXPECT_NEAR(v, want, 5e-6 * want + 1e-6) << i;  // "%g": six digits
    if (x == 0.5) ++interface_points[m];
  }
  EXPECT_EQ(interface_points[1], 9);
  EXPECT_EQ(interface_points[2], 9);
  auto lin_held = std::make_unique<VtkJob>(4, true, kind_vtklin);
  VtkJob& lin = *lin_held;
  EXPECT_EQ(lin.write(), text);
}

// A value below SPCUTOFF times the largest magnitude met so far (itself included) is 0; an
// early small value survives.
TEST(DataExportVtk, CutoffFollowsPointOrder) {
  auto job_held = std::make_unique<VtkJob>(1, false);
  VtkJob& job = *job_held;
  job.vtk.cutoff_factor = 0.3;
  job.vtk.exprs.release(true);
  job.vtk.region_exprs.release(true);
  job.vtk.expr_names.release();
  job.vtk.exprs.push(tb::var("u"));
  job.vtk.expr_names.push(BString("u"));
  const std::string text = job.write();
  // In point order u = 0 1 1 2 1.25 0.5 0.25 1.25 0.25: 0.5 and 0.25 are below 0.3 x 2.
  EXPECT_NE(text.find("default\n 0 1 1 2 1.25 0 0 1.25 0\n"), std::string::npos) << text;
}

// With VTK_VECTORS a vector value is written as VECTORS, five vectors to a line.
TEST(DataExportVtk, VectorValues) {
  auto job_held = std::make_unique<VtkJob>(1, false);
  VtkJob& job = *job_held;
  job.pde.settings.VTK_VECTORS = 1;
  job.vtk.exprs.release(true);
  job.vtk.region_exprs.release(true);
  job.vtk.expr_names.release();
  Tree* v = tb::bin(treeop::vector, tb::coord(1), tb::var("u"));
  v->valclass = Tree::Vector;
  job.vtk.exprs.push(v);
  job.vtk.expr_names.push(BString("x u"));
  const std::string text = job.write();
  EXPECT_NE(text.find("POINT_DATA 9\nVECTORS x_u float\n"
                      " 0 0 0   1 1 0   0 1 0   1 2 0   1 1.25 0  \n"
                      " 0.5 0.5 0   0.5 0.25 0   0.5 1.25 0   0 0.25 0  \n"
                      "CELL_DATA"),
            std::string::npos)
      << text;
}

// MERGE: each frame its own numbered file, listed with its time in the series index.
TEST(DataExportVtk, MergedSeriesHasOneFilePerFrameAndAnIndex) {
  auto job_held = std::make_unique<VtkJob>(2);
  VtkJob& job = *job_held;
  job.vtk.merge = 1;
  job.pde.time_dependent = 1;
  job.write();
  job.pde.current_time = 0.25;
  job.write();
  const std::string first = job.file("sq_01_1.vtk"), second = job.file("sq_01_2.vtk");
  EXPECT_EQ(first.substr(0, 26), "# vtk DataFile Version 3.0");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.find("# vtk", 1), std::string::npos);
  EXPECT_EQ(job.file("sq_01.vtk.series"),
            "{\n  \"file-series-version\" : \"1.0\",\n  \"files\" : [\n"
            "    { \"name\" : \"sq_01_1.vtk\", \"time\" : 0 },\n"
            "    { \"name\" : \"sq_01_2.vtk\", \"time\" : 0.25 }\n  ]\n}\n");
  EXPECT_EQ(access(job.dir.file("sq_01.vtk").c_str(), F_OK), -1);
}

TEST(DataExportVtk, FailuresLeaveNoFile) {
  auto job_held = std::make_unique<VtkJob>();
  VtkJob& job = *job_held;
  job.pde.output_folder.assign_text((job.dir.path() + "/missing/").c_str());
  EXPECT_EQ(raised([&] { job.write(); }), DataExport::cant_open_vtk);
  auto zero_held = std::make_unique<VtkJob>();
  VtkJob& zero = *zero_held;
  zero.mesh.cellmat[3] = 0;
  EXPECT_EQ(raised([&] { zero.write(); }), std::string("Error: ") + DataExport::zero_material + "\n");
  EXPECT_EQ(access(zero.dir.file("sq_01.vtk").c_str(), F_OK), -1);
}

// The independent readers recover the counts and the values to the printed precision, and
// the check fails when one value is off.
TEST(DataExportVtk, ReadersRecoverTheSolution) {
  auto job_held = std::make_unique<VtkJob>();
  VtkJob& job = *job_held;
  const std::string text = job.write();
  EXPECT_EQ(reader_check("vtk " + job.dir.file("sq_01.vtk") + " 90 128"), 0);
  // One value off by 1e-3 must be caught.
  std::string bad = text;
  const size_t at = bad.find(" 11.25", bad.find("SCALARS jump_u"));
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 6, " 11.26");
  TempDir::write_file(job.dir.file("bad.vtk"), bad);
  EXPECT_NE(reader_check("vtk " + job.dir.file("bad.vtk") + " 90 128", true), 0);
}

// Tetrahedra: cell type 10, read back by vtk9 with the value z at every point; a value off
// is caught.
TEST(DataExportVtk, TetrahedraAreReadBack) {
  auto job_held = std::make_unique<ExportCube>();
  ExportCube& job = *job_held;
  DataExport vtk(kind_vtk, &job.pde);
  vtk.list_index = 1;
  vtk.sequence = 1;
  ExportCube::add_values(vtk);
  vtk.vtk_export(&job.eval);
  const std::string path = job.dir.file("cube_01.vtk");
  const std::string text = job.file("cube_01.vtk");
  EXPECT_EQ(text.substr(text.find("DATASET")),
            "DATASET UNSTRUCTURED_GRID\n"
            "POINTS 8 float\n"
            " 0 0 0\n 1 0 0\n 0 1 0\n 1 1 0\n 0 0 1\n 1 0 1\n 0 1 1\n 1 1 1\n"
            "CELLS 6 30\n"
            " 4 0 1 3 7\n 4 0 5 1 7\n 4 0 3 2 7\n 4 0 2 6 7\n 4 0 4 5 7\n 4 0 6 4 7\n"
            "CELL_TYPES 6\n"
            " 10 10 10 10 10 10\n"
            "POINT_DATA 8\n"
            "SCALARS z float\n"
            "LOOKUP_TABLE default\n"
            " 0 0 0 0 1 1 1 1\n"
            "CELL_DATA 6\n"
            "SCALARS material int\n"
            "LOOKUP_TABLE default\n"
            " 1 1 1 1 1 1\n");
  EXPECT_EQ(reader_check("vtk3d " + path + " 8 6"), 0);
  std::string bad = text;
  const size_t at = bad.find(" 1 1 1 1\nCELL_DATA");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 8, " 1 1 1 0.999");
  TempDir::write_file(job.dir.file("bad.vtk"), bad);
  EXPECT_NE(reader_check("vtk3d " + job.dir.file("bad.vtk") + " 8 6", true), 0);
}

}  // namespace
