// The export kinds: dispatch, restart-file names and the transfer file written byte for byte
// (mesh dump, restart with coefficients, border scales), and what a failure leaves behind.
#include "plot/DataExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/Region.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "io/CDF.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "support/CompMeshFixtures.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "eval/BasisPoint.h"
#include "problem/Evaluator.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {


// The unit square as two tri3 cells over a domain of four joints, four edges and one region.
struct SquareJob {
  TempDir dir;
  NumberedSquare square{1, 1};
  DomainRecords records;
  PDEData& pde = square.pde;
  CompMesh& mesh = square.mesh;
  explicit SquareJob(int order = 1) : square(1, order) {
    pde.problem_name = "heat";
    pde.output_folder.assign_text((dir.path() + "/").c_str());
    pde.mesh = &mesh;
    pde.domain = &records.domain;
    Domain& d = records.domain;
    d.dimension = 2;
    d.nmaterials = 1;
    const DPoint3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const DPoint3& c : corners) records.joints.add_joint(c, 0);
    for (int j = 1; j <= 4; ++j) records.edges.new_edge(j, j % 4 + 1, BString("outer"));
    const int r = records.regions.add_region(includereg, 0, 0);
    records.regions[r].material = 1;
    records.regions[r].name = BString("1");
    for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = 1;
  }
  std::string file(const char* name) const { return TempDir::read_file(dir.file(name)); }
};

// The mesh dump of the two-cell square: no values, so no coefficient blocks.
const char* const square_dump =
    " Varnoke v800 Transfer File\n"
    " 2 DIMENSIONS\n"
    " x\n"
    " y\n"
    " 4 BASIS tri3\n"
    " 3 CELLDOF\n"
    " 4 XBASIS tri3\n"
    " 1 MATERIALS\n"
    " 0 NGRID\n"
    " 5 FLAGS 0 0 256 256 0\n"
    " 4 MESHDOF\n"
    " 0 VARIABLES\n"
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
    " 1 REGIONS {#,base,layer,mat,alive,name,(spaces)}\n"
    " 1 1 0 1 1 \"1\" ()\n"
    " 4 NODES {#,2pos,kind,nbdid,1cofs}\n"
    " 1  0.0000000000  0.0000000000  0 0 1\n"
    " 2  1.0000000000  0.0000000000  0 0 2\n"
    " 3  0.0000000000  1.0000000000  0 0 3\n"
    " 4  1.0000000000  1.0000000000  0 0 4\n"
    " 5 SIDES 0 1 {#,flags(kind,jbc,pbc,warp),sbdid,[2bulge],[sref],[image],0cofs}\n"
    " 1 0 0 0\n"
    " 2 0 0 0\n"
    " 3 0 0 0\n"
    " 4 0 0 0\n"
    " 5 0 0 0\n"
    " 2 CELLS {#,flags(warp,bound),3nodes,3sides,0legs,3nabors,reg,mat,0cof}\n"
    " 1 0 1 2 4 1 2 3 0 2 0 1 1\n"
    " 2 0 1 4 3 4 5 2 0 0 1 1 1\n"
    " 0 BORDERS\n"
    "0 ENDFILE\n";

// The part of the file after the given block header line (up to the end).
std::string from_line(const std::string& text, const std::string& start) {
  const size_t at = text.find(start);
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST(DataExport, MeshDumpIsWrittenWhole) {
  SquareJob job;
  DataExport dump(kind_restart, &job.pde);
  dump.noheader = 1;
  dump.file_spec = BString("heat_initialmesh.xfr");
  CoordinateEvaluator eval;
  dump.transfer_export(&eval);
  EXPECT_EQ(job.file("heat_initialmesh.xfr"), square_dump);
  // With the header block, the same content follows the comment block.
  dump.noheader = 0;
  dump.transfer_export(&eval);
  const std::string with_header = job.file("heat_initialmesh.xfr");
  EXPECT_EQ(with_header.substr(0, 2), "{\n");
  EXPECT_EQ(from_line(with_header, " Varnoke v800"), square_dump);
}

// Older transfer versions: no curve types and no border block; version 6 says so in its header.
TEST(DataExport, OlderVersionsOmitCurveTypesAndBorders) {
  for (int version : {6, 7}) {
    SquareJob job;
    DataExport dump(kind_restart, &job.pde);
    dump.noheader = 1;
    dump.transfer_version = static_cast<uint8_t>(version);
    dump.file_spec = BString("heat_initialmesh.xfr");
    CoordinateEvaluator eval;
    dump.transfer_export(&eval);
    std::string expected = square_dump;
    const std::string word = version == 6 ? "v600" : "v700";
    expected.replace(expected.find("v800"), 4, word);
    for (size_t at = 0; (at = expected.find(" 0 \"outer\"", at)) != std::string::npos; ++at) expected.erase(at, 2);
    expected.replace(expected.find(" 0 BORDERS\n"), 11, "");
    EXPECT_EQ(job.file("heat_initialmesh.xfr"), expected) << version;
  }
}

// A restart file of u = x^2 + y^2 on tri3: the coefficients are the nodal values; a constant
// value is written with its value and gets no column; odd names are quoted.
TEST(DataExport, RestartValuesAndNames) {
  SquareJob job;
  DataExport out(kind_transfer, &job.pde);
  out.noheader = 1;
  out.file_spec = BString("heat_fields.xfr");
  using namespace tb;
  out.exprs.push(bin(treeop::addop, bin(treeop::mulop, coord(1), coord(1)), bin(treeop::mulop, coord(2), coord(2))));
  out.expr_names.push(BString("u"));
  out.exprs.push(num(2.5));
  out.expr_names.push(BString("a+b"));
  out.exprs.push(bin(treeop::mulop, coord(1), num(1e-301)));
  out.expr_names.push(BString("tiny/x"));
  CoordinateEvaluator eval;
  out.transfer_export(&eval);
  const std::string text = job.file("heat_fields.xfr");
  EXPECT_NE(text.find(" 3 VARIABLES\n u\n \"a+b\" = 2.5 \n \"tiny/x\"\n"), std::string::npos) << text;
  EXPECT_EQ(from_line(text, " 4 COEFFICIENTS"),
            " 4 COEFFICIENTS 1\n"
            " 1  0.0000000000  0.0000000000 \n"
            " 2  1.0000000000  0.0000000000 \n"
            " 3  1.0000000000  0.0000000000 \n"
            " 4  2.0000000000  0.0000000000 \n"
            " 0 BORDERS\n"
            "0 ENDFILE\n");
}

TEST(DataExport, BorderScalesAreRunLengthEncoded) {
  struct Case {
    std::vector<double> scales;
    const char* text;
  };
  const Case cases[] = {
      {{1, 1, 1, 2, 2, 3, 3, 3}, " -1 3  1\n -4 5  2\n -6 8  3\n"},
      {{1, 2}, " 1  1\n 2  2\n"},  // the last run of one index is written too
      {{0.5}, " 1  0.5\n"},
      {{1e-9, 1e-9, 4}, " -1 2  0\n 3  4\n"},  // below the threshold: 0
      {{1e40, 1e40}, " -1 2  1.e+37\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("runs.txt");
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    DataExport::write_scale_runs(f, c.scales.data(), static_cast<int>(c.scales.size()), 1e-6);
    fclose(f);
    EXPECT_EQ(TempDir::read_file(path), c.text);
  }
}

// A script's restart item is named by its place among the exports; the console stand-in of a
// missing folder stops a quiet run with the message; a stop while writing leaves the earlier
// file.
TEST(DataExport, RestartNamesFailuresAndStops) {
  SquareJob job;
  DataExport restart(kind_restart, &job.pde);
  restart.noheader = 1;
  restart.list_index = 1;
  CoordinateEvaluator eval;
  restart.do_plot(1, &eval, &eval);
  EXPECT_EQ(restart.sequence, 1);
  EXPECT_EQ(from_line(job.file("heat_01_restart.xfr"), " Varnoke"), square_dump);

  struct Stopping : CoordinateEvaluator {
    double eval(const Tree*) override { trap("stop here"); }
  } stopping;
  DataExport stopped(kind_transfer, &job.pde);
  stopped.noheader = 1;
  stopped.file_spec = BString("heat_01_restart.xfr");
  stopped.exprs.push(tb::coord(1));
  stopped.expr_names.push(BString("u"));
  EXPECT_NE(raised([&] { stopped.transfer_export(&stopping); }).find("stop here"), std::string::npos);
  EXPECT_EQ(from_line(job.file("heat_01_restart.xfr"), " Varnoke"), square_dump);

  job.pde.output_folder.assign_text((job.dir.path() + "/missing/").c_str());
  EXPECT_EQ(raised([&] { restart.transfer_export(&eval); }),
            "Can't Open TRANSFER Output File " + job.dir.path() + "/missing/heat_01_restart.xfr (fex=(nil))\n");
}

// A table of u = x^2 + y^2 sampled on a 3 x 3 grid; the window reaches 0.5 beyond the mesh on
// the right, where the values are 0.
struct TableJob : SquareJob {
  PlotBase base{&pde, 1};
  DataExport table{kind_table, &pde};
  CoordinateEvaluator eval;
  TableJob() {
    mesh.bounding_box();
    table.plotbase = &base;
    table.list_index = 1;
    table.noheader = 1;
    using namespace tb;
    table.exprs.push(bin(treeop::addop, bin(treeop::mulop, coord(1), coord(1)), bin(treeop::mulop, coord(2), coord(2))));
    table.expr_names.push(BString("u"));
  }
  std::string write() {
    table.table_export(&eval);
    return file("heat_01.tbl");
  }
};

TEST(DataExport, TableLayout) {
  TableJob job;
  job.base.zoombox = DRect3{0, 0, 0, 1.5, 1, 0};
  job.table.export_points[0] = 4;
  job.table.export_points[1] = 3;
  // NOHEADER: the file starts with the blank line of the first coordinate block.
  EXPECT_EQ(job.write(),
            "\n x 4\n"
            "   0.0000000000   0.5000000000   1.0000000000   1.5000000000\n"
            "\n y 3\n"
            "   0.0000000000   0.5000000000   1.0000000000\n"
            "\n DATA { u }\n"
            "   0.0000000000   0.2500000000   1.0000000000   0.0000000000\n\n"
            "   0.2500000000   0.5000000000   1.2500000000   0.0000000000\n\n"
            "   1.0000000000   1.2500000000   2.0000000000   0.0000000000\n\n");
}

// Five values fill a line: the row still ends with one line end before the empty line. Grid
// points just outside the mesh, within the locator's tolerance, take the nearest cell; a
// second point count of 0 takes the first; a count of 1 samples the middle.
TEST(DataExport, TableRowsEdgesAndCounts) {
  TableJob job;
  job.base.zoombox = DRect3{0, 0, 0, 1.004, 1, 0};
  job.base.npointx = 5;
  std::string text = job.write();
  EXPECT_NE(text.find("\n y 5\n"), std::string::npos);
  EXPECT_NE(text.find(" DATA { u }\n   0.0000000000   0.0630010000   0.2520040000   0.5670090000   1.0080160000\n\n"),
            std::string::npos)
      << text;
  job.base.npointx = 1;
  job.base.npointy = 1;
  text = job.write();
  EXPECT_NE(text.find("\n x 1\n   0.5020000000\n\n y 1\n   0.5000000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" DATA { u }\n   0.5020040000\n\n"), std::string::npos) << text;
}

TEST(DataExport, TableWithFormatAndHeader) {
  TableJob job;
  job.base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
  job.base.npointx = 2;
  job.table.has_format = 1;
  job.table.format = BString("#x#b#y#b#1");
  job.table.noheader = 0;
  const std::string text = job.write();
  EXPECT_EQ(text.substr(0, 2), "{\n");
  const size_t end = text.find("}\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(text.substr(end),
            "}\n"
            "   0.0000000000\t   0.0000000000\t 0\n"
            "   1.0000000000\t   0.0000000000\t 1\n"
            "   0.0000000000\t   1.0000000000\t 1\n"
            "   1.0000000000\t   1.0000000000\t 2\n");
}

// Only source exports close their netCDF writers; a copy borrows its source's. A source
// export's destructor closes and frees a writer still open after a run error.
TEST(DataExport, NetcdfWritersAreClosedBySourcesOnly) {
  TempDir dir;
  PDEData pde;
  make_plot_lists(&pde);
  auto* first = new DataExport(kind_cdf, &pde);
  auto* copy = new DataExport(kind_cdf, &pde);
  auto* unopened = new DataExport(kind_cdf, &pde);
  copy->source = first;
  for (Plot* p : {static_cast<Plot*>(first), static_cast<Plot*>(copy), static_cast<Plot*>(unopened)})
    pde.exports.push(Plot::push(*pde.plot_list, p));
  first->cdf_writer = new CDF;
  ASSERT_TRUE(first->cdf_writer->open(dir.file("a.cdf").c_str(), 4096));
  CDF borrowed;
  ASSERT_TRUE(borrowed.open(dir.file("b.cdf").c_str(), 4096));
  copy->cdf_writer = &borrowed;
  DataExport::close_cdf_files(&pde);
  EXPECT_FALSE(first->cdf_writer->is_open());
  EXPECT_TRUE(borrowed.is_open());
  EXPECT_EQ(unopened->cdf_writer, nullptr);
  copy->cdf_writer = nullptr;
  // A writer left open is closed by its export's destructor (the leak checker sees the rest).
  DataExport stray(kind_cdf, &pde);
  stray.cdf_writer = new CDF;
  ASSERT_TRUE(stray.cdf_writer->open(dir.file("c.cdf").c_str(), 4096));
}

}  // namespace
