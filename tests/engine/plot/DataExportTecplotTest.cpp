// The TecPlot and AcuMesh export: title and variables only when the file is made, a zone per
// material named by its regions, time lines, merged frames appended as zones, the AcuMesh
// name, failures, and the check by independent readers (a zone parser and meshio).
#include "plot/DataExport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sstream>
#include <vector>

#include "mesh/CompMesh.h"
#include "support/ExportCube.h"
#include "support/ExportSquare.h"
#include "support/ReaderCheck.h"
#include "support/Raised.h"
#include "symbolic/Metric.h"

namespace {

struct TecJob : ExportSquare {
  DataExport tec{kind_tecplot, &pde};
  explicit TecJob(int n = 4, bool split = true) : ExportSquare(n, split) {
    add_values(tec);
    tec.merge = 1;
  }
  void output() {
    ++tec.sequence;
    tec.tecp_export(&eval);
  }
};

// Two tri6 cells of one material: the whole file.
TEST(DataExportTecplot, OneZoneFileWhole) {
  auto job_held = std::make_unique<TecJob>(1, false);
  TecJob& job = *job_held;
  job.output();
  EXPECT_EQ(job.file("sq_01.tec"),
            "TITLE=\"two materials : u, jump u\"\n"
            "VARIABLES=\"x\",\"y\",\"u\",\"jump u\"\n"
            "ZONE N=9 E=8 ET=TRIANGLE F=FEPOINT T=\"left\"\n"
            "0 0 0 0 \n0.5 0 0.25 0.25 \n0.5 0.5 0.5 0.5 \n1 0 1 1 \n1 0.5 1.25 1.25 \n1 1 2 2 \n"
            "0 0.5 0.25 0.25 \n0.5 1 1.25 1.25 \n0 1 1 1 \n"
            " 1 2 3\n 2 4 5\n 5 3 2\n 3 5 6\n 1 3 7\n 3 6 8\n 8 7 3\n 7 8 9\n");
}

// Two materials give two zones with their own numbering; interface nodes are in both, with
// each zone's values. A second frame of a time series is appended without title lines.
TEST(DataExportTecplot, ZonesPerMaterialAndAppendedFrames) {
  auto job_held = std::make_unique<TecJob>();
  TecJob& job = *job_held;
  job.pde.time_dependent = 1;
  job.output();
  job.pde.current_time = 0.5;
  job.output();
  const std::string text = job.file("sq_01.tec");
  EXPECT_EQ(text.find("TITLE="), 0u);
  EXPECT_EQ(text.find("TITLE=", 1), std::string::npos);
  for (const char* line : {"ZONE N=45 E=64 ET=TRIANGLE F=FEPOINT T=\"left TIME=0\"\nSOLUTIONTIME=0 STRANDID=1\n",
                           "ZONE N=45 E=64 ET=TRIANGLE F=FEPOINT T=\"right TIME=0\"\nSOLUTIONTIME=0 STRANDID=2\n",
                           "ZONE N=45 E=64 ET=TRIANGLE F=FEPOINT T=\"right TIME=0.5\"\nSOLUTIONTIME=0.5 STRANDID=2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The node (1/2, 1/4) in both zones: u in the left one, u + 10 in the right one.
  EXPECT_NE(text.find("\n0.5 0.25 0.3125 0.3125 \n"), std::string::npos);
  EXPECT_NE(text.find("\n0.5 0.25 0.3125 10.3125 \n"), std::string::npos);
  // Without region names the zones are numbered.
  auto plain_held = std::make_unique<TecJob>(2);
  TecJob& plain = *plain_held;
  plain.records.domain.regionnames.release();
  plain.tec.merge = 0;
  plain.output();
  EXPECT_NE(plain.file("sq_01.tec").find("T=\"MATERIAL 2\"\n"), std::string::npos);
}

TEST(DataExportTecplot, AcuMeshNameAndFailures) {
  auto job_held = std::make_unique<TecJob>(2);
  TecJob& job = *job_held;
  job.tec.acumesh = 1;
  job.output();
  EXPECT_EQ(job.file("sq_01.acu").substr(0, 6), "TITLE=");
  job.pde.output_folder.assign_text((job.dir.path() + "/missing/").c_str());
  EXPECT_EQ(raised([&] { job.output(); }), "Can't Open AcuMesh Output File");
  job.tec.acumesh = 0;
  EXPECT_EQ(raised([&] { job.output(); }), "Can't Open TecPlot Output File");
  auto zero_held = std::make_unique<TecJob>(2);
  TecJob& zero = *zero_held;
  zero.mesh.cellmat[1] = 0;
  EXPECT_EQ(raised([&] { zero.output(); }), std::string("Error: ") + DataExport::zero_material + "\n");
  EXPECT_EQ(access(zero.dir.file("sq_01.tec").c_str(), F_OK), -1);
}

// The zone parser reads every zone of a two-material time series; meshio reads a steady
// one-zone file. Both fail on a value that is off.
TEST(DataExportTecplot, ReadersRecoverTheSolution) {
  auto job_held = std::make_unique<TecJob>();
  TecJob& job = *job_held;
  job.pde.time_dependent = 1;
  job.output();
  job.output();
  const std::string path = job.dir.file("sq_01.tec");
  EXPECT_EQ(reader_check("tecplot " + path + " 4"), 0);
  std::string bad = job.file("sq_01.tec");
  bad.replace(bad.find("0.3125 10.3125"), 14, "0.3125 10.3135");
  TempDir::write_file(job.dir.file("bad.tec"), bad);
  EXPECT_NE(reader_check("tecplot " + job.dir.file("bad.tec") + " 4", true), 0);

  auto one_held = std::make_unique<TecJob>(4, false);
  TecJob& one = *one_held;
  one.output();
  const std::string single = one.dir.file("sq_01.tec");
  EXPECT_EQ(reader_check("tecplot-meshio " + single + " 81 128"), 0);
  bad = one.file("sq_01.tec");
  bad.replace(bad.find("\n0.5 0.25 0.3125 "), 17, "\n0.5 0.25 0.3135 ");
  TempDir::write_file(one.dir.file("bad.tec"), bad);
  EXPECT_NE(reader_check("tecplot-meshio " + one.dir.file("bad.tec") + " 81 128", true), 0);
}

// The node lines of a one-zone file as rows of numbers.
std::vector<std::vector<double>> node_rows(const std::string& text, int nodes) {
  std::istringstream in(text.substr(text.find("\nZONE") + 1));
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < nodes && std::getline(in, line); ++i) {
    std::istringstream words(line);
    rows.emplace_back();
    for (double v; words >> v;) rows.back().push_back(v);
  }
  return rows;
}

// In XCYLINDER the radius is the second coordinate, in YCYLINDER the first: values are taken
// no closer to the axis than the smallest radius, while the node lines keep their coordinates.
TEST(DataExportTecplot, AxisymmetricValuesAreTakenOffTheAxis) {
  struct Case {
    const char* geometry;
    int radius;  // 0-based coordinate raised, -1 none
  };
  const Case cases[] = {{"XCYLINDER", 1}, {"YCYLINDER", 0}, {"CARTESIAN2", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geometry);
    auto job_held = std::make_unique<TecJob>(2, false);
    TecJob& job = *job_held;
    Metric metric;
    metric.problem = &job.pde;
    metric.select(c.geometry, nullptr);
    metric.smallest_radius = 0.3;
    job.pde.metric = &metric;
    job.output();
    const std::vector<std::vector<double>> rows = node_rows(job.file("sq_01.tec"), 25);
    ASSERT_EQ(rows.size(), 25u);
    int raised_nodes = 0;
    for (const std::vector<double>& row : rows) {
      ASSERT_EQ(row.size(), 4u);
      double at[2] = {row[0], row[1]};
      if (c.radius >= 0 && at[c.radius] < 0.3) {
        at[c.radius] = 0.3;
        ++raised_nodes;
      }
      EXPECT_NEAR(row[2], at[0] * at[0] + at[1] * at[1], 1e-5) << row[0] << " " << row[1];
    }
    // The nodes at 0 and 0.25 from the axis, five of each.
    EXPECT_EQ(raised_nodes, c.radius >= 0 ? 10 : 0);
    job.pde.metric = nullptr;
  }
}

// The cube with its AcuMesh export.
struct AcuJob : ExportCube {
  DataExport acu{kind_tecplot, &pde};
  AcuJob() {
    acu.acumesh = 1;
    acu.merge = 1;
    acu.list_index = 1;
    add_values(acu);
  }
  // Each call writes the first frame again (a new file).
  std::string write() {
    acu.sequence = 1;
    acu.tecp_export(&eval);
    return file("cube_01.acu");
  }
};

// A 3D AcuMesh file: one tetrahedron zone; with SURFTAGS each element line ends with the
// surface numbers of its four faces (face k opposite vertex k): the layer of a surface face,
// 0 for any other face.
TEST(DataExportTecplot, AcuMeshTetrahedraWithSurfaceTags) {
  auto job_held = std::make_unique<AcuJob>();
  AcuJob& job = *job_held;
  const std::string plain = job.write();
  EXPECT_NE(plain.find("VARIABLES=\"x\",\"y\",\"z\",\"z\"\nZONE N=8 E=6 ET=TETRAHEDRON F=FEPOINT T=\"MATERIAL 1\"\n"),
            std::string::npos)
      << plain;
  EXPECT_EQ(plain.find(" : ", plain.find("ZONE")), std::string::npos);  // no tags after the title
  job.pde.settings.SURFTAGS = 1;
  const std::string text = job.write();
  const std::vector<std::vector<double>> nodes = node_rows(text, 8);
  ASSERT_EQ(nodes.size(), 8u);
  for (const std::vector<double>& n : nodes) {
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[3], n[2]);  // the value z at the node
  }
  std::istringstream in(text.substr(text.find("\nZONE") + 1));
  std::string line;
  for (int i = 0; i <= 8; ++i) std::getline(in, line);
  int tagged = 0, elements = 0;
  while (std::getline(in, line)) {
    ++elements;
    std::istringstream words(line);
    int v[4], tag[4];
    std::string colon;
    words >> v[0] >> v[1] >> v[2] >> v[3] >> colon >> tag[0] >> tag[1] >> tag[2] >> tag[3];
    ASSERT_EQ(colon, ":") << line;
    for (int k = 0; k < 4; ++k) {
      bool on_bottom = true;
      for (int j = 0; j < 4; ++j)
        if (j != k) on_bottom = on_bottom && nodes[static_cast<size_t>(v[j] - 1)][2] == 0;
      EXPECT_EQ(tag[k], on_bottom ? 7 : 0) << line;
      tagged += tag[k] == 7;
    }
  }
  EXPECT_EQ(elements, 6);
  EXPECT_EQ(tagged, 2);  // the bottom square is two triangles
}

}  // namespace
