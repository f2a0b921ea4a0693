// The TecPlot and AcuMesh export: title and variables only when the file is made, a zone per
// material named by its regions, time lines, merged frames appended as zones, the AcuMesh
// name, failures, and the check by independent readers (a zone parser and meshio).
#include "plot/DataExport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "mesh/CompMesh.h"
#include "support/ExportSquare.h"
#include "support/ReaderCheck.h"
#include "support/Raised.h"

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

}  // namespace
